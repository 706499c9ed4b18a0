/* Test hooks of the runtime's debugger part, in the testing library only (built with
 * ZAVIKBASIC_RUNTIME_TEST_HOOKS). */
#ifndef ZAVIKBASIC_DEBUG_TEST_HOOKS_H
#define ZAVIKBASIC_DEBUG_TEST_HOOKS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the variable part of a stop message (the count, then name and value pairs) as a
 * stop would send it now, without a debugger attached. Returns the bytes written. */
size_t ZavikBasicRuntimeTest_DebugWriteVariables(unsigned char* buffer, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
