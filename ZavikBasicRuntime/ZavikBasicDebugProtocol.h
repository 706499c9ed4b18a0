/* The byte values of the debug pipe between the IDE and a program under debugging, shared
 * by the runtime (C) and the IDE (C++). Not part of the header that programs include.
 *
 * Wire encoding, both directions: int32 little-endian; a string is an int32 byte count
 * and that many bytes of UTF-8. */
#ifndef ZAVIKBASIC_DEBUG_PROTOCOL_H
#define ZAVIKBASIC_DEBUG_PROTOCOL_H

/* First byte of every message that the program writes. */
enum
{
    ZAVIK_BASIC_DEBUG_MESSAGE_READY = 0x40,
    ZAVIK_BASIC_DEBUG_MESSAGE_STOPPED = 0x41, /* reason, line, column, depth, path, variables */
    ZAVIK_BASIC_DEBUG_MESSAGE_END = 0x42,
};

/* First byte of every message that the IDE writes. */
enum
{
    ZAVIK_BASIC_DEBUG_COMMAND_SET_BREAKPOINTS = 1, /* count, then path and line each */
    ZAVIK_BASIC_DEBUG_COMMAND_CONTINUE = 2,
    ZAVIK_BASIC_DEBUG_COMMAND_STEP_INTO = 3,
    ZAVIK_BASIC_DEBUG_COMMAND_STEP_OVER = 4,
    ZAVIK_BASIC_DEBUG_COMMAND_STEP_OUT = 5,
    ZAVIK_BASIC_DEBUG_COMMAND_END_SESSION = 7,
};

/* Reason byte of a stop message. */
enum
{
    ZAVIK_BASIC_DEBUG_REASON_BREAKPOINT = 1,
    ZAVIK_BASIC_DEBUG_REASON_STEP = 2,
    ZAVIK_BASIC_DEBUG_REASON_PAUSE = 3,
    ZAVIK_BASIC_DEBUG_REASON_ERROR = 4,
};

#endif
