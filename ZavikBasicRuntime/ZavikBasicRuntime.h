/*
 * Declares the C interface that compiled ZavikBasic programs call: key, blend, scale and
 * controller numbers, the record descriptors through which the debugger reads variables, the Tiled
 * map records, and prototypes for every runtime group, most of which name resources by long long
 * handles. After the prototypes come inline fast paths that generated code uses directly. The
 * Statement macro points ZavikBasicRuntime_statementPosition at a static record per statement, and
 * the Enter, Leave, Watch and Unwatch wrappers reach the debugger only while hooks are on. The
 * index, dimension, null, conversion and division helpers test the common case inline and call an
 * out-of-line routine only to fail or clamp, handing back its result.
 */
#ifndef ZAVIKBASIC_RUNTIME_H
#define ZAVIKBASIC_RUNTIME_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Key codes as KeyDown and KeyHit take them (an int keyCode). Digits and letters equal their ASCII
   characters, so KEY_A = 0x41 is 'A' and KEY_0 = 0x30 is '0', and KEY_SPACE = 0x20 is ASCII space;
   the values are not contiguous, so code must not loop over a range of them expecting every number
   to be a key. */
enum ZavikBasicScancode
{
    KEY_BACKSPACE = 0x08,
    KEY_TAB = 0x09,
    KEY_ENTER = 0x0D,
    /* A generic Shift, Ctrl and Alt sit here, while the left and right variants have their own
       values further down (0xA0 to 0xA5). */
    KEY_SHIFT = 0x10,
    KEY_CTRL = 0x11,
    KEY_ALT = 0x12,
    KEY_PAUSE = 0x13,
    KEY_CAPSLOCK = 0x14,
    KEY_ESC = 1,
    KEY_SPACE = 0x20,
    KEY_PAGEUP = 0x21,
    KEY_PAGEDOWN = 0x22,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_PRINTSCREEN = 0x2C,
    KEY_INSERT = 0x2D,
    KEY_DELETE = 0x2E,
    KEY_0 = 0x30,
    KEY_1 = 0x31,
    KEY_2 = 0x32,
    KEY_3 = 0x33,
    KEY_4 = 0x34,
    KEY_5 = 0x35,
    KEY_6 = 0x36,
    KEY_7 = 0x37,
    KEY_8 = 0x38,
    KEY_9 = 0x39,
    KEY_A = 0x41,
    KEY_B = 0x42,
    KEY_C = 0x43,
    KEY_D = 0x44,
    KEY_E = 0x45,
    KEY_F = 0x46,
    KEY_G = 0x47,
    KEY_H = 0x48,
    KEY_I = 0x49,
    KEY_J = 0x4A,
    KEY_K = 0x4B,
    KEY_L = 0x4C,
    KEY_M = 0x4D,
    KEY_N = 0x4E,
    KEY_O = 0x4F,
    KEY_P = 0x50,
    KEY_Q = 0x51,
    KEY_R = 0x52,
    KEY_S = 0x53,
    KEY_T = 0x54,
    KEY_U = 0x55,
    KEY_V = 0x56,
    KEY_W = 0x57,
    KEY_X = 0x58,
    KEY_Y = 0x59,
    KEY_Z = 0x5A,
    KEY_LEFT_WIN = 0x5B,
    KEY_RIGHT_WIN = 0x5C,
    KEY_APPS = 0x5D,
    KEY_NUMPAD_0 = 0x60,
    KEY_NUMPAD_1 = 0x61,
    KEY_NUMPAD_2 = 0x62,
    KEY_NUMPAD_3 = 0x63,
    KEY_NUMPAD_4 = 0x64,
    KEY_NUMPAD_5 = 0x65,
    KEY_NUMPAD_6 = 0x66,
    KEY_NUMPAD_7 = 0x67,
    KEY_NUMPAD_8 = 0x68,
    KEY_NUMPAD_9 = 0x69,
    KEY_NUMPAD_MULTIPLY = 0x6A,
    KEY_NUMPAD_ADD = 0x6B,
    KEY_NUMPAD_SEPARATOR = 0x6C,
    KEY_NUMPAD_SUBTRACT = 0x6D,
    KEY_NUMPAD_DECIMAL = 0x6E,
    KEY_NUMPAD_DIVIDE = 0x6F,
    KEY_F1 = 0x70,
    KEY_F2 = 0x71,
    KEY_F3 = 0x72,
    KEY_F4 = 0x73,
    KEY_F5 = 0x74,
    KEY_F6 = 0x75,
    KEY_F7 = 0x76,
    KEY_F8 = 0x77,
    KEY_F9 = 0x78,
    KEY_F10 = 0x79,
    KEY_F11 = 0x7A,
    KEY_F12 = 0x7B,
    KEY_NUMLOCK = 0x90,
    KEY_SCROLLLOCK = 0x91,
    KEY_LEFT_SHIFT = 0xA0,
    KEY_RIGHT_SHIFT = 0xA1,
    KEY_LEFT_CTRL = 0xA2,
    KEY_RIGHT_CTRL = 0xA3,
    KEY_LEFT_ALT = 0xA4,
    KEY_RIGHT_ALT = 0xA5,
    KEY_SEMICOLON = 0xBA,
    KEY_EQUALS = 0xBB,
    KEY_COMMA = 0xBC,
    KEY_MINUS = 0xBD,
    KEY_PERIOD = 0xBE,
    KEY_SLASH = 0xBF,
    KEY_BACKTICK = 0xC0,
    KEY_LEFT_BRACKET = 0xDB,
    KEY_BACKSLASH = 0xDC,
    KEY_RIGHT_BRACKET = 0xDD,
    KEY_APOSTROPHE = 0xDE
};

/* Passed as a long long mode to SetImageBlendMode, SetSpriteBlendMode and SetDefaultBlendMode. */
enum ZavikBasicBlendMode
{
    BLEND_ALPHA = 0,
    BLEND_ADDITIVE = 1
};

/* Passed as a long long mode to SetImageScaleMode, SetSpriteScaleMode and SetDefaultScaleMode. */
enum ZavikBasicScaleMode
{
    SCALE_LINEAR = 0,
    SCALE_NEAREST = 1
};

/* Button numbers for the button argument of JoyButtonDown and JoyButtonHit; they run contiguously
   from 0 to 14. */
enum ZavikBasicJoyButton
{
    JOY_BUTTON_A = 0,
    JOY_BUTTON_B = 1,
    JOY_BUTTON_X = 2,
    JOY_BUTTON_Y = 3,
    JOY_BUTTON_BACK = 4,
    JOY_BUTTON_GUIDE = 5,
    JOY_BUTTON_START = 6,
    JOY_BUTTON_LEFT_STICK = 7,
    JOY_BUTTON_RIGHT_STICK = 8,
    JOY_BUTTON_LEFT_SHOULDER = 9,
    JOY_BUTTON_RIGHT_SHOULDER = 10,
    JOY_BUTTON_DPAD_UP = 11,
    JOY_BUTTON_DPAD_DOWN = 12,
    JOY_BUTTON_DPAD_LEFT = 13,
    JOY_BUTTON_DPAD_RIGHT = 14
};

/* Axis numbers for the axis argument of JoyAxis, which answers with a double; they run
   contiguously from 0 to 5. */
enum ZavikBasicJoyAxis
{
    JOY_AXIS_LEFT_X = 0,
    JOY_AXIS_LEFT_Y = 1,
    JOY_AXIS_RIGHT_X = 2,
    JOY_AXIS_RIGHT_Y = 3,
    JOY_AXIS_LEFT_TRIGGER = 4,
    JOY_AXIS_RIGHT_TRIGGER = 5
};

/* Tags the kind of value a field descriptor points at; the numbering starts at 1, and each kind
   matches one of the DebugRegister calls below. */
typedef enum ZavikBasicDebugValueType
{
    ZAVIK_BASIC_DEBUG_VALUE_BOOLEAN = 1,
    ZAVIK_BASIC_DEBUG_VALUE_DOUBLE = 2,
    ZAVIK_BASIC_DEBUG_VALUE_FLOAT = 3,
    ZAVIK_BASIC_DEBUG_VALUE_INTEGER = 4,
    ZAVIK_BASIC_DEBUG_VALUE_STRING = 5,
    ZAVIK_BASIC_DEBUG_VALUE_OBJECT = 6
} ZavikBasicDebugValueType;

/* Declared ahead so that a field descriptor can refer to the descriptor of another record, which
   lets records that hold records be described. */
typedef struct ZavikBasicDebugTypeDescriptor ZavikBasicDebugTypeDescriptor;

/* Describes one field of a record so the debugger can read it from raw memory: where it lies and
   how to interpret the bytes there. */
typedef struct ZavikBasicDebugFieldDescriptor
{
    const char* name;
    ZavikBasicDebugValueType type;
    /* Byte distance from the start of the record to this field's value. */
    size_t offset;
    /* For an object field, the descriptor of the record it points to, so that record's fields can
       be described in turn. */
    const ZavikBasicDebugTypeDescriptor* objectType;
} ZavikBasicDebugFieldDescriptor;

/* Describes one record type: its name and an array of fieldCount field descriptors, handed to
   DebugRegisterObject alongside the variable's address. */
struct ZavikBasicDebugTypeDescriptor
{
    const char* name;
    const ZavikBasicDebugFieldDescriptor* fields;
    size_t fieldCount;
    /* sizeof the record, which tells whether its last field is an array; 0 when unknown. */
    size_t size;
};

/* One custom property of a Tiled map, layer, tileset or object; every part, the value included, is
   held as text. */
typedef struct TiledProperty
{
    const char* Name;
    const char* Type;
    const char* Value;
} TiledProperty;

/* One object of a Tiled object layer. Like the other Tiled records, each pointer array is followed
   by a long long __zavik_basic_len_ slot, the same type ResizeArray and FreeArray take for an
   array's length, and then a separate count. */
typedef struct TiledObject
{
    long long Id;
    bool Visible;
    const char* Name;
    const char* Type;
    /* Position and size are whole numbers here, while the handle-based TiledObjectX, Y, Width and
       Height below answer with doubles. */
    long long X;
    long long Y;
    long long Width;
    long long Height;
    TiledProperty** Properties;
    long long __zavik_basic_len_Properties;
    long long PropertyCount;
} TiledObject;

typedef struct TiledLayer
{
    const char* Name;
    const char* Type;
    long long Width;
    long long Height;
    /* Tile numbers of the layer as one flat long long array, with the len slot and TileCount that
       follow it. */
    long long* Tiles;
    long long __zavik_basic_len_Tiles;
    long long TileCount;
    /* A layer record carries both a tile array and an object array. */
    TiledObject** Objects;
    long long __zavik_basic_len_Objects;
    long long ObjectCount;
    TiledProperty** Properties;
    long long __zavik_basic_len_Properties;
    long long PropertyCount;
} TiledLayer;

typedef struct TiledTileset
{
    const char* Name;
    const char* Type;
    long long FirstGid;
    long long TileCount;
    long long TileWidth;
    long long TileHeight;
    TiledProperty** Properties;
    long long __zavik_basic_len_Properties;
    long long PropertyCount;
} TiledTileset;

/* The root of a loaded map as LoadTiledMap returns it; no chunk field appears here, and chunk
   queries exist only in the handle-based calls below. */
typedef struct TiledMap
{
    long long Width;
    long long Height;
    long long TileWidth;
    long long TileHeight;
    const char* Type;
    const char* Orientation;
    /* Set for maps whose layers are infinite; the handle-based chunk calls are the shown way to
       reach such data. */
    bool Infinite;
    TiledLayer** Layers;
    long long __zavik_basic_len_Layers;
    long long LayerCount;
    TiledTileset** Tilesets;
    long long __zavik_basic_len_Tilesets;
    long long TilesetCount;
    TiledProperty** Properties;
    long long __zavik_basic_len_Properties;
    long long PropertyCount;
} TiledMap;

/** Runtime lifecycle and process termination APIs. */
void ZavikBasicRuntime_Initialize(void);
/* Exit takes an int code while Terminate takes a long long, the language's Integer type. */
void ZavikBasicRuntime_Finalize(void);
void ZavikBasicRuntime_Exit(int exitCode);
void ZavikBasicRuntime_Terminate(long long exitCode);

/** Debugger frame scope and variable registration APIs. */
void ZavikBasicRuntime_DebugPushFrame(void);
/* Generated code reaches these through the inline EnterFrame, LeaveFrame and Watch wrappers below,
   which call them only while hooks are on. */
void ZavikBasicRuntime_DebugPopFrame(void);
void ZavikBasicRuntime_DebugRegisterBoolean(const char* name, const bool* valuePointer);
void ZavikBasicRuntime_DebugRegisterDouble(const char* name, const double* valuePointer);
void ZavikBasicRuntime_DebugRegisterFloat(const char* name, const float* valuePointer);
void ZavikBasicRuntime_DebugRegisterInteger(const char* name, const long long* valuePointer);
/* Takes the address of the object variable, not the object, together with the descriptor that says
   how to read the record it points to. */
void ZavikBasicRuntime_DebugRegisterObject(const char* name, void* const* valuePointer, const ZavikBasicDebugTypeDescriptor* typeDescriptor);
void ZavikBasicRuntime_DebugRegisterString(const char* name, const char* const* valuePointer);
/* Called through UnwatchVariables with the number of registrations to drop. */
void ZavikBasicRuntime_DebugUnregisterVariables(int count);
/* Called by the Statement macro with the same three constants it stores in its position record. */
void ZavikBasicRuntime_DebugStatement(const char* fileName, int lineNumber, int columnNumber);

/** Object and array allocation, validation, and release APIs. */
void* ZavikBasicRuntime_AllocateObject(size_t size);
/* The out-of-line half of DimensionInRange, reached only for a dimension outside 0 to rank - 1;
   its return value is handed back as the dimension. */
long long ZavikBasicRuntime_CheckArrayDimension(long long dimension, long long rank, const char* arrayName, const char* fileName, int lineNumber, int columnNumber);
/* The out-of-line half of IndexInRange, reached only for an index outside 0 to length - 1; its
   return value is handed back as the index. */
long long ZavikBasicRuntime_CheckArrayIndex(long long index, long long length, const char* arrayName, long long dimension, const char* fileName, int lineNumber, int columnNumber);
/* Takes the address of the array variable and of its length slot, so it can replace both together. */
void ZavikBasicRuntime_ResizeArray(void** arrayPointer, size_t elementSize, long long* lengthPointer, long long newLength, const char* arrayName, const char* fileName, int lineNumber, int columnNumber);
void ZavikBasicRuntime_FreeArray(void** arrayPointer, long long* lengthPointer);
/* lengths holds one length per dimension, rank entries in all. */
void* ZavikBasicRuntime_AllocateFixedArray(size_t elementSize, int rank, const long long* lengths, bool holdsReferences, const char* arrayName, const char* fileName, int lineNumber, int columnNumber);
/* The out-of-line half of NotNull, reached only with a NULL object. */
void* ZavikBasicRuntime_RequireObject(void* objectPointer, const char* typeName, const char* fileName, int lineNumber, int columnNumber);
/* Takes the address of the variable holding the object, so the call can act on the variable as
   well as the object. */
void ZavikBasicRuntime_FreeObject(void** objectPointer, const char* typeName, const char* fileName, int lineNumber, int columnNumber);

/** Numeric helper and interpolation APIs. */
double ZavikBasicRuntime_Min(double left, double right);
double ZavikBasicRuntime_Max(double left, double right);
double ZavikBasicRuntime_Lerp(double startValue, double endValue, double amount);
double ZavikBasicRuntime_Slerp(double startValue, double endValue, double amount);
/* These answer with Integer (long long) values rather than doubles. */
long long ZavikBasicRuntime_Floor(double value);
long long ZavikBasicRuntime_Ceil(double value);
long long ZavikBasicRuntime_Round(double value);
double ZavikBasicRuntime_Sqrt(double value);
double ZavikBasicRuntime_Pow(double baseValue, double exponent);
/* The slow path of ToInteger, reached only for NaN or a value outside the Integer range. */
long long ZavikBasicRuntime_ClampToInteger(double value);
/* Reached only from DivideInteger or ModInteger, with a zero divisor or the smallest Integer
   divided by -1. */
long long ZavikBasicRuntime_FailIntegerDivision(long long left, long long right, const char* fileName, int lineNumber, int columnNumber);

/** Random number generation APIs. */
float ZavikBasicRuntime_RndFloat(void);
double ZavikBasicRuntime_RndDouble(void);
double ZavikBasicRuntime_Rnd(double minValue, double maxValue);
/* Rand works on Integers, Rnd on doubles; both take a minimum and a maximum. */
long long ZavikBasicRuntime_Rand(long long minValue, long long maxValue);
/* SeedRnd sets the seed and RndSeed reads it back as an Integer. */
void ZavikBasicRuntime_SeedRnd(long long seed);
long long ZavikBasicRuntime_RndSeed(void);

/** Window, render target, and primitive drawing APIs. */
void ZavikBasicRuntime_Graphics(long long width, long long height, bool fullscreen);
void ZavikBasicRuntime_MaxFps(long long fps);
void ZavikBasicRuntime_ScaleWindow(long long scale);
/* Buffers, images, sprites, fonts, sounds, particle systems, physics worlds and bodies are all
   named by long long handles that the Create and Load calls return and the Free calls release. */
long long ZavikBasicRuntime_CreateBuffer(long long width, long long height);
void ZavikBasicRuntime_FreeBuffer(long long bufferReference);
void ZavikBasicRuntime_SetBufferTarget(long long bufferReference);
void ZavikBasicRuntime_ClearBufferTarget(void);
void ZavikBasicRuntime_SetClipRegion(long long x, long long y, long long width, long long height);
void ZavikBasicRuntime_ClearClipRegion(void);
/* PushDrawState saves the draw settings so PopDrawState can restore them; calls should come in
   pairs. */
void ZavikBasicRuntime_PushDrawState(void);
void ZavikBasicRuntime_PopDrawState(void);
void ZavikBasicRuntime_ResetDrawState(void);
void ZavikBasicRuntime_SetDrawOffset(long long x, long long y);
void ZavikBasicRuntime_SetDrawRotation(double rotation);

/** Particle effects and 2D game physics APIs. */
long long ZavikBasicRuntime_CreateParticleSystem(long long capacity);
void ZavikBasicRuntime_FreeParticleSystem(long long system);
void ZavikBasicRuntime_SetParticleImage(long long system, long long image);
void ZavikBasicRuntime_SetParticleLife(long long system, double minimum, double maximum);
void ZavikBasicRuntime_SetParticleSpeed(long long system, double minimum, double maximum);
void ZavikBasicRuntime_SetParticleDirection(long long system, double minimumDegrees, double maximumDegrees);
void ZavikBasicRuntime_SetParticleGravity(long long system, double x, double y);
void ZavikBasicRuntime_SetParticleSize(long long system, double minimumScale, double maximumScale);
void ZavikBasicRuntime_SetParticleAttraction(long long system, double strength);
/* A rectangle for the particles plus a bounce factor. */
void ZavikBasicRuntime_SetParticleBounds(long long system, long long x, long long y, long long width, long long height, double bounce);
void ZavikBasicRuntime_EmitParticles(long long system, long long count, long long x, long long y);
void ZavikBasicRuntime_UpdateParticles(long long system, double seconds);
void ZavikBasicRuntime_DrawParticles(long long system);
long long ZavikBasicRuntime_ParticleCount(long long system);
void ZavikBasicRuntime_ClearParticles(long long system);
long long ZavikBasicRuntime_CreatePhysicsWorld(double gravityX, double gravityY);
void ZavikBasicRuntime_FreePhysicsWorld(long long world);
void ZavikBasicRuntime_SetPhysicsGravity(long long world, double x, double y);
/* Body positions and sizes are Integers, while velocities, rotations and angular velocities below
   are doubles. */
long long ZavikBasicRuntime_CreatePhysicsBox(long long world, long long x, long long y, long long width, long long height, bool isStatic);
long long ZavikBasicRuntime_CreatePhysicsCircle(long long world, long long x, long long y, long long radius, bool isStatic);
void ZavikBasicRuntime_FreePhysicsBody(long long body);
void ZavikBasicRuntime_SetBodyPosition(long long body, long long x, long long y);
void ZavikBasicRuntime_SetBodyVelocity(long long body, double x, double y);
void ZavikBasicRuntime_SetBodyRotation(long long body, double rotation);
void ZavikBasicRuntime_SetBodyAngularVelocity(long long body, double angularVelocity);
void ZavikBasicRuntime_SetBodyRotationLocked(long long body, bool locked);
void ZavikBasicRuntime_SetBodyStatic(long long body, bool isStatic);
/* Category and mask are Integers used as sets of flag bits. */
void ZavikBasicRuntime_SetBodyCollisionFilter(long long body, long long categoryFlags, long long maskFlags);
void ZavikBasicRuntime_SetBodyRestitution(long long body, double restitution);
void ZavikBasicRuntime_SetBodyFriction(long long body, double friction);
void ZavikBasicRuntime_UpdatePhysics(long long world, double seconds);
long long ZavikBasicRuntime_BodyX(long long body);
long long ZavikBasicRuntime_BodyY(long long body);
double ZavikBasicRuntime_BodyVelocityX(long long body);
double ZavikBasicRuntime_BodyVelocityY(long long body);
double ZavikBasicRuntime_BodyRotation(long long body);
double ZavikBasicRuntime_BodyAngularVelocity(long long body);
bool ZavikBasicRuntime_BodyIsColliding(long long body);
long long ZavikBasicRuntime_BodyCollisionCount(long long body);
/* index runs over the collisions BodyCollisionCount reports for that body. */
long long ZavikBasicRuntime_BodyCollisionOther(long long body, long long index);
long long ZavikBasicRuntime_PhysicsCollisionCount(long long world);
/* BodyA and BodyB with the same index name the two bodies of one collision of the world, index
   running up to PhysicsCollisionCount. */
long long ZavikBasicRuntime_PhysicsCollisionBodyA(long long world, long long index);
long long ZavikBasicRuntime_PhysicsCollisionBodyB(long long world, long long index);

void ZavikBasicRuntime_DrawBuffer(long long bufferReference, long long x, long long y);
void ZavikBasicRuntime_DrawBufferSub(long long bufferReference, long long x, long long y, long long srcX, long long srcY, long long srcWidth, long long srcHeight);
/* Draw color takes doubles, while the image and sprite color mods below take Integer channels. */
void ZavikBasicRuntime_SetDrawColor(double red, double green, double blue, double alpha);
void ZavikBasicRuntime_DrawCircle(long long x, long long y, long long radius, long long segments);
void ZavikBasicRuntime_DrawRect(long long x, long long y, long long width, long long height);
void ZavikBasicRuntime_DrawFilledRect(long long x, long long y, long long width, long long height);
void ZavikBasicRuntime_DrawLine(long long x1, long long y1, long long x2, long long y2);
void ZavikBasicRuntime_Cls(void);
/* FrameDelta answers with a double; Flip presents the frame. */
double ZavikBasicRuntime_FrameDelta(void);
void ZavikBasicRuntime_Flip(void);

/** Mouse, keyboard, and text-input control APIs. */
void ZavikBasicRuntime_HidePointer(void);
void ZavikBasicRuntime_StartTextInput(void);
void ZavikBasicRuntime_StopTextInput(void);
void ZavikBasicRuntime_ClearTextInput(void);
void ZavikBasicRuntime_SetTextInput(const char* value);
/* Text input is kept by the runtime between StartTextInput and StopTextInput and read back as a
   string. */
const char* ZavikBasicRuntime_GetTextInput(void);
/* MouseButton and MouseHit both take a button index and answer with a bool. */
bool ZavikBasicRuntime_MouseButton(long long buttonIndex);
bool ZavikBasicRuntime_MouseHit(long long buttonIndex);

/** Font loading and text rendering APIs. */
long long ZavikBasicRuntime_LoadFont(const char* fontPath, long long fontSize);
void ZavikBasicRuntime_DrawText(long long fontReference, long long x, long long y, const char* text);
void ZavikBasicRuntime_FreeFont(long long fontReference);
void ZavikBasicRuntime_SetTextAlign(double horizontal, double vertical);
void ZavikBasicRuntime_SetTextColor(double red, double green, double blue);

/** Image, sprite, and audio/video resource APIs. */
long long ZavikBasicRuntime_LoadSprite(const char* imageName, long long frameWidth, long long frameHeight);
long long ZavikBasicRuntime_LoadSfx(const char* soundPath);
void ZavikBasicRuntime_PlayBGM(const char* songPath, bool loop);
void ZavikBasicRuntime_PlayVideo(const char* videoPath, bool skippable);
void ZavikBasicRuntime_SetBgmVolume(float volume);
void ZavikBasicRuntime_PlaySfx(long long sfxReference);
void ZavikBasicRuntime_LoopSfx(long long sfxReference, bool loop);
long long ZavikBasicRuntime_LoadImage(const char* imageName);
long long ZavikBasicRuntime_CreateImage(long long width, long long height);
/* Takes the address of a pixel array and of its count, like ResizeArray, plus the array name and
   position for error messages; UpdateImagePixels takes the array and count directly. */
void ZavikBasicRuntime_LoadImagePixels(long long imageReference, void** pixelsArrayPointer, long long* pixelCountPointer, const char* arrayName, const char* fileName, int lineNumber, int columnNumber);
void ZavikBasicRuntime_UpdateImagePixels(long long imageReference, const long long* pixels, long long pixelCount, const char* arrayName, const char* fileName, int lineNumber, int columnNumber);
void ZavikBasicRuntime_DrawImage(long long imageReference, long long x, long long y);
void ZavikBasicRuntime_DrawImageEx(long long imageReference, long long x, long long y, double rotation, double scale);
void ZavikBasicRuntime_DrawImageSub(long long imageReference, long long x, long long y, long long srcX, long long srcY, long long srcWidth, long long srcHeight);
/* The four margins come in the order right, bottom, left, top; repeat is the last argument. */
void ZavikBasicRuntime_DrawNineSlice(long long imageReference, long long x, long long y, long long width, long long height, long long marginRight, long long marginBottom, long long marginLeft, long long marginTop, bool repeat);
void ZavikBasicRuntime_DrawSprite(long long spriteReference, long long frameIndex, long long x, long long y);
void ZavikBasicRuntime_DrawSpriteEx(long long spriteReference, long long frameIndex, long long x, long long y, double rotation, double scale);
void ZavikBasicRuntime_FreeImage(long long imageReference);
void ZavikBasicRuntime_FreeSprite(long long spriteReference);
void ZavikBasicRuntime_FreeSfx(long long sfxReference);
void ZavikBasicRuntime_PauseSfx(long long sfxReference);
void ZavikBasicRuntime_ResumeSfx(long long sfxReference);
void ZavikBasicRuntime_SetSfxPan(long long sfxReference, float pan);
void ZavikBasicRuntime_SetSfxSpeed(long long sfxReference, double speed);
void ZavikBasicRuntime_SetSfxVolume(long long sfxReference, float volume);
void ZavikBasicRuntime_StopBGM(void);
void ZavikBasicRuntime_StopSfx(long long sfxReference);

/** Render-state and pointer visibility configuration APIs. */
void ZavikBasicRuntime_ShowPointer(void);
void ZavikBasicRuntime_SetAppTitle(const char* title);
void ZavikBasicRuntime_SetClsColor(double red, double green, double blue);
void ZavikBasicRuntime_SetVSync(bool enabled);
void ZavikBasicRuntime_SetImageColorMod(long long imageReference, long long red, long long green, long long blue, long long alpha);
void ZavikBasicRuntime_SetImageHotspot(long long imageReference, long long x, long long y);
void ZavikBasicRuntime_SetImageBlendMode(long long imageReference, long long mode);
void ZavikBasicRuntime_SetImageScaleMode(long long imageReference, long long mode);
void ZavikBasicRuntime_SetSpriteColorMod(long long spriteReference, long long red, long long green, long long blue, long long alpha);
void ZavikBasicRuntime_SetSpriteBlendMode(long long spriteReference, long long mode);
void ZavikBasicRuntime_SetSpriteScaleMode(long long spriteReference, long long mode);
void ZavikBasicRuntime_SetSpriteHotspot(long long spriteReference, long long x, long long y);
void ZavikBasicRuntime_SetDefaultBlendMode(long long mode);
void ZavikBasicRuntime_SetDefaultScaleMode(long long mode);

/** Keyboard and joystick polling APIs. */
bool ZavikBasicRuntime_KeyDown(int keyCode);
bool ZavikBasicRuntime_KeyHit(int keyCode);
long long ZavikBasicRuntime_JoyCount(void);
bool ZavikBasicRuntime_JoyConnected(long long joy);
const char* ZavikBasicRuntime_JoyName(long long joy);
bool ZavikBasicRuntime_JoyButtonDown(long long joy, long long button);
bool ZavikBasicRuntime_JoyButtonHit(long long joy, long long button);
double ZavikBasicRuntime_JoyAxis(long long joy, long long axis);

/** Mouse, screen, image, and sprite metrics APIs. */
long long ZavikBasicRuntime_MouseX(void);
long long ZavikBasicRuntime_MouseY(void);
long long ZavikBasicRuntime_ScreenWidth(void);
long long ZavikBasicRuntime_ScreenHeight(void);
long long ZavikBasicRuntime_GetImageHotspotX(long long imageReference);
long long ZavikBasicRuntime_GetImageHotspotY(long long imageReference);
long long ZavikBasicRuntime_GetSpriteHotspotX(long long spriteReference);
long long ZavikBasicRuntime_GetSpriteHotspotY(long long spriteReference);
long long ZavikBasicRuntime_ImageWidth(long long imageReference);
long long ZavikBasicRuntime_ImageHeight(long long imageReference);

/** File, path, and clock APIs. */
long long ZavikBasicRuntime_OpenFile(const char* fileName, bool writeable);
long long ZavikBasicRuntime_MilliSecs(void);
const char* ZavikBasicRuntime_AppDir(void);
const char* ZavikBasicRuntime_CurrentDir(void);
void ZavikBasicRuntime_SetCurrentDir(const char* path);
const char* ZavikBasicRuntime_HomeDir(void);
const char* ZavikBasicRuntime_DocumentsDir(void);
const char* ZavikBasicRuntime_DesktopDir(void);
const char* ZavikBasicRuntime_AppDataDir(void);
const char* ZavikBasicRuntime_TempDir(void);
const char* ZavikBasicRuntime_FileDir(const char* path);
const char* ZavikBasicRuntime_FileName(const char* path);
const char* ZavikBasicRuntime_FileExt(const char* path);
const char* ZavikBasicRuntime_StripExt(const char* path);
const char* ZavikBasicRuntime_PathCombine(const char* basePath, const char* part);
const char* ZavikBasicRuntime_ReadLine(long long fileHandle);
void ZavikBasicRuntime_WriteLine(long long fileHandle, const char* value);
void ZavikBasicRuntime_DebugPrint(const char* text);
/* Byte, word and dword values all travel as long long, while floats and doubles keep their own
   types. */
long long ZavikBasicRuntime_ReadByte(long long fileHandle);
void ZavikBasicRuntime_WriteByte(long long fileHandle, long long value);
long long ZavikBasicRuntime_ReadWord(long long fileHandle);
void ZavikBasicRuntime_WriteWord(long long fileHandle, long long value);
long long ZavikBasicRuntime_ReadDword(long long fileHandle);
void ZavikBasicRuntime_WriteDword(long long fileHandle, long long value);
float ZavikBasicRuntime_ReadFloat(long long fileHandle);
void ZavikBasicRuntime_WriteFloat(long long fileHandle, float value);
double ZavikBasicRuntime_ReadDouble(long long fileHandle);
void ZavikBasicRuntime_WriteDouble(long long fileHandle, double value);
void ZavikBasicRuntime_FileSeek(long long fileHandle, long long position);
long long ZavikBasicRuntime_FileSize(long long fileHandle);
long long ZavikBasicRuntime_FileTell(long long fileHandle);
bool ZavikBasicRuntime_FileExists(const char* fileName);
bool ZavikBasicRuntime_DeleteFile(const char* fileName);
bool ZavikBasicRuntime_EndOfFile(long long fileHandle);
void ZavikBasicRuntime_CloseFile(long long fileHandle);

/** Tiled map loading and object-model APIs. */
TiledMap* ZavikBasicRuntime_LoadTiledMap(const char* fileName);
void ZavikBasicRuntime_FreeLoadedTiledMap(TiledMap** mapPointer);
long long ZavikBasicRuntime_TiledLoadMap(const char* fileName);
void ZavikBasicRuntime_TiledFreeMap(long long mapHandle);
long long ZavikBasicRuntime_TiledMapWidth(long long mapHandle);
long long ZavikBasicRuntime_TiledMapHeight(long long mapHandle);
long long ZavikBasicRuntime_TiledMapTileWidth(long long mapHandle);
long long ZavikBasicRuntime_TiledMapTileHeight(long long mapHandle);
const char* ZavikBasicRuntime_TiledMapType(long long mapHandle);
const char* ZavikBasicRuntime_TiledMapOrientation(long long mapHandle);
bool ZavikBasicRuntime_TiledMapInfinite(long long mapHandle);
long long ZavikBasicRuntime_TiledMapTilesetCount(long long mapHandle);
long long ZavikBasicRuntime_TiledMapPropertyCount(long long mapHandle);
const char* ZavikBasicRuntime_TiledMapPropertyName(long long mapHandle, long long propertyIndex);
const char* ZavikBasicRuntime_TiledMapPropertyType(long long mapHandle, long long propertyIndex);
const char* ZavikBasicRuntime_TiledMapPropertyValue(long long mapHandle, long long propertyIndex);
long long ZavikBasicRuntime_TiledMapLayerCount(long long mapHandle);
const char* ZavikBasicRuntime_TiledLayerName(long long mapHandle, long long layerIndex);
const char* ZavikBasicRuntime_TiledLayerType(long long mapHandle, long long layerIndex);
long long ZavikBasicRuntime_TiledLayerWidth(long long mapHandle, long long layerIndex);
long long ZavikBasicRuntime_TiledLayerHeight(long long mapHandle, long long layerIndex);
/* x and y pick a tile within the layer. */
long long ZavikBasicRuntime_TiledLayerTileAt(long long mapHandle, long long layerIndex, long long x, long long y);
long long ZavikBasicRuntime_TiledLayerChunkCount(long long mapHandle, long long layerIndex);
long long ZavikBasicRuntime_TiledLayerPropertyCount(long long mapHandle, long long layerIndex);
const char* ZavikBasicRuntime_TiledLayerPropertyName(long long mapHandle, long long layerIndex, long long propertyIndex);
const char* ZavikBasicRuntime_TiledLayerPropertyType(long long mapHandle, long long layerIndex, long long propertyIndex);
const char* ZavikBasicRuntime_TiledLayerPropertyValue(long long mapHandle, long long layerIndex, long long propertyIndex);
/* Chunk calls take a chunk index running up to TiledLayerChunkCount for the layer. */
long long ZavikBasicRuntime_TiledChunkX(long long mapHandle, long long layerIndex, long long chunkIndex);
long long ZavikBasicRuntime_TiledChunkY(long long mapHandle, long long layerIndex, long long chunkIndex);
long long ZavikBasicRuntime_TiledChunkWidth(long long mapHandle, long long layerIndex, long long chunkIndex);
long long ZavikBasicRuntime_TiledChunkHeight(long long mapHandle, long long layerIndex, long long chunkIndex);
long long ZavikBasicRuntime_TiledChunkTileAt(long long mapHandle, long long layerIndex, long long chunkIndex, long long x, long long y);
long long ZavikBasicRuntime_TiledLayerObjectCount(long long mapHandle, long long layerIndex);
long long ZavikBasicRuntime_TiledObjectId(long long mapHandle, long long layerIndex, long long objectIndex);
bool ZavikBasicRuntime_TiledObjectVisible(long long mapHandle, long long layerIndex, long long objectIndex);
const char* ZavikBasicRuntime_TiledObjectName(long long mapHandle, long long layerIndex, long long objectIndex);
const char* ZavikBasicRuntime_TiledObjectType(long long mapHandle, long long layerIndex, long long objectIndex);
/* These answer with doubles, unlike the whole-number fields of the TiledObject record. */
double ZavikBasicRuntime_TiledObjectX(long long mapHandle, long long layerIndex, long long objectIndex);
double ZavikBasicRuntime_TiledObjectY(long long mapHandle, long long layerIndex, long long objectIndex);
double ZavikBasicRuntime_TiledObjectWidth(long long mapHandle, long long layerIndex, long long objectIndex);
double ZavikBasicRuntime_TiledObjectHeight(long long mapHandle, long long layerIndex, long long objectIndex);
long long ZavikBasicRuntime_TiledObjectPropertyCount(long long mapHandle, long long layerIndex, long long objectIndex);
const char* ZavikBasicRuntime_TiledObjectPropertyName(long long mapHandle, long long layerIndex, long long objectIndex, long long propertyIndex);
const char* ZavikBasicRuntime_TiledObjectPropertyType(long long mapHandle, long long layerIndex, long long objectIndex, long long propertyIndex);
const char* ZavikBasicRuntime_TiledObjectPropertyValue(long long mapHandle, long long layerIndex, long long objectIndex, long long propertyIndex);
const char* ZavikBasicRuntime_TiledTilesetName(long long mapHandle, long long tilesetIndex);
const char* ZavikBasicRuntime_TiledTilesetType(long long mapHandle, long long tilesetIndex);
long long ZavikBasicRuntime_TiledTilesetFirstGid(long long mapHandle, long long tilesetIndex);
long long ZavikBasicRuntime_TiledTilesetTileCount(long long mapHandle, long long tilesetIndex);
long long ZavikBasicRuntime_TiledTilesetTileWidth(long long mapHandle, long long tilesetIndex);
long long ZavikBasicRuntime_TiledTilesetTileHeight(long long mapHandle, long long tilesetIndex);
long long ZavikBasicRuntime_TiledTilesetPropertyCount(long long mapHandle, long long tilesetIndex);
const char* ZavikBasicRuntime_TiledTilesetPropertyName(long long mapHandle, long long tilesetIndex, long long propertyIndex);
const char* ZavikBasicRuntime_TiledTilesetPropertyType(long long mapHandle, long long tilesetIndex, long long propertyIndex);
const char* ZavikBasicRuntime_TiledTilesetPropertyValue(long long mapHandle, long long tilesetIndex, long long propertyIndex);

/** String conversion and manipulation APIs. */
const char* ZavikBasicRuntime_Str(double value);
const char* ZavikBasicRuntime_StrInteger(long long value);
long long ZavikBasicRuntime_StringLen(const char* text);
/* offset picks the character within the text. */
long long ZavikBasicRuntime_Asc(const char* text, long long offset);
const char* ZavikBasicRuntime_Concat(const char* left, const char* right);
bool ZavikBasicRuntime_StringEquals(const char* left, const char* right);
long long ZavikBasicRuntime_StringCompare(const char* left, const char* right);
bool ZavikBasicRuntime_ToBoolean(const char* text);
double ZavikBasicRuntime_ToDouble(const char* text);
float ZavikBasicRuntime_ToFloat(const char* text);
long long ZavikBasicRuntime_ToInt(const char* text);
const char* ZavikBasicRuntime_Left(const char* text, long long length);
const char* ZavikBasicRuntime_Right(const char* text, long long length);
const char* ZavikBasicRuntime_Mid(const char* text, long long offset, long long characters);
const char* ZavikBasicRuntime_Replace(const char* text, const char* find, const char* replaceWith);
/* Instr searches from an offset, while StrPos and ChrPos choose case sensitivity instead. */
long long ZavikBasicRuntime_Instr(const char* text, const char* searchFor, long long offset);
long long ZavikBasicRuntime_StrPos(const char* text, const char* searchFor, bool caseSensitive);
long long ZavikBasicRuntime_ChrPos(const char* text, const char* character, bool caseSensitive);
const char* ZavikBasicRuntime_Upper(const char* text);
const char* ZavikBasicRuntime_Lower(const char* text);
const char* ZavikBasicRuntime_Trim(const char* text);

/* ---- Inline fast paths for generated code: no prototypes from here on ---- */

/* Every statement records its position here, so that a runtime error names it. A program
 * built with ZAVIKBASIC_NO_DEBUG_HOOKS defined (built for Run) does only that; otherwise
 * the debugger's hooks above are called out of line, but only while
 * ZavikBasicRuntime_debugHooks is set: ZavikBasicRuntime_Initialize clears it when no
 * debugger is connected, and it never comes back on afterwards. The checks of array
 * indexes and objects call out of line only to fail. */
typedef struct ZavikBasicRuntimePosition
{
    /* The string literal given to the Statement macro. */
    const char* fileName;
    int lineNumber;
    int columnNumber;
} ZavikBasicRuntimePosition;

/* The last statement's position. Each statement of generated code has a constant record of
 * its own and only points here at it: one store, where writing the three values costs a
 * recursive routine half its time again. */
extern const ZavikBasicRuntimePosition* ZavikBasicRuntime_statementPosition;
/* Reads through the pointer each time, so it always names whichever statement ran last. */
#define ZavikBasicRuntime_position (*ZavikBasicRuntime_statementPosition)
/* Tested by ZAVIKBASIC_DEBUG_HOOKS_ON in every hook wrapper below. */
extern int ZavikBasicRuntime_debugHooks;

#ifdef ZAVIKBASIC_NO_DEBUG_HOOKS
/* A constant 0 lets the compiler drop every hook call from a program built this way. */
#define ZAVIKBASIC_DEBUG_HOOKS_ON 0
#else
/* __builtin_expect tells GCC and Clang that hooks are usually off, so the call is laid out off the
   main path. */
#define ZAVIKBASIC_DEBUG_HOOKS_ON __builtin_expect(ZavikBasicRuntime_debugHooks != 0, 0)
#endif

/* A statement: its arguments are constants (a string literal and two numbers). */
#define ZavikBasicRuntime_Statement(fileName, lineNumber, columnNumber) \
    do \
    { \
        static const ZavikBasicRuntimePosition zbrtStatementPosition = { fileName, lineNumber, columnNumber }; \
        ZavikBasicRuntime_statementPosition = &zbrtStatementPosition; \
        if (ZAVIKBASIC_DEBUG_HOOKS_ON) \
            ZavikBasicRuntime_DebugStatement(fileName, lineNumber, columnNumber); \
    } while (0)

/* Paired with LeaveFrame on every exit from a routine, so pushes and pops match. */
static inline void ZavikBasicRuntime_EnterFrame(void)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugPushFrame();
}

/* Must pair with an earlier EnterFrame. */
static inline void ZavikBasicRuntime_LeaveFrame(void)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugPopFrame();
}

/* Each Watch wrapper hands the debugger a variable's address, so later reads see the current
   value. */
static inline void ZavikBasicRuntime_WatchBoolean(const char* name, const bool* valuePointer)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugRegisterBoolean(name, valuePointer);
}

static inline void ZavikBasicRuntime_WatchDouble(const char* name, const double* valuePointer)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugRegisterDouble(name, valuePointer);
}

static inline void ZavikBasicRuntime_WatchFloat(const char* name, const float* valuePointer)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugRegisterFloat(name, valuePointer);
}

static inline void ZavikBasicRuntime_WatchInteger(const char* name, const long long* valuePointer)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugRegisterInteger(name, valuePointer);
}

static inline void ZavikBasicRuntime_WatchObject(const char* name, void* const* valuePointer, const ZavikBasicDebugTypeDescriptor* typeDescriptor)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugRegisterObject(name, valuePointer, typeDescriptor);
}

static inline void ZavikBasicRuntime_WatchString(const char* name, const char* const* valuePointer)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugRegisterString(name, valuePointer);
}

/* Drops count registrations, pairing with earlier Watch calls. */
static inline void ZavikBasicRuntime_UnwatchVariables(int count)
{
    if (ZAVIKBASIC_DEBUG_HOOKS_ON)
        ZavikBasicRuntime_DebugUnregisterVariables(count);
}

/* Returns the index so the call can stand inside a subscript. With length 5, indexes 0 to 4 pass;
   5 or -1 go to CheckArrayIndex; with length 0 every index fails. */
static inline long long ZavikBasicRuntime_IndexInRange(long long index, long long length, const char* arrayName, long long dimension, const char* fileName, int lineNumber, int columnNumber)
{
    if (__builtin_expect(index < 0 || index >= length, 0))
        return ZavikBasicRuntime_CheckArrayIndex(index, length, arrayName, dimension, fileName, lineNumber, columnNumber);
    return index;
}

/* With rank 2, dimensions 0 and 1 pass and 2 goes to CheckArrayDimension. */
static inline long long ZavikBasicRuntime_DimensionInRange(long long dimension, long long rank, const char* arrayName, const char* fileName, int lineNumber, int columnNumber)
{
    if (__builtin_expect(dimension < 0 || dimension >= rank, 0))
        return ZavikBasicRuntime_CheckArrayDimension(dimension, rank, arrayName, fileName, lineNumber, columnNumber);
    return dimension;
}

/* Returns the pointer itself so the check can wrap an expression in place. */
static inline void* ZavikBasicRuntime_NotNull(void* objectPointer, const char* typeName, const char* fileName, int lineNumber, int columnNumber)
{
    if (__builtin_expect(objectPointer == NULL, 0))
        return ZavikBasicRuntime_RequireObject(objectPointer, typeName, fileName, lineNumber, columnNumber);
    return objectPointer;
}

/* Every conversion of a Double to Integer: NaN gives 0, values beyond the Integer range
 * give its ends (C leaves such a conversion undefined). Only those go out of line. */
static inline long long ZavikBasicRuntime_ToInteger(double value)
{
    /* -9223372036854775808.0 is -2^63, exactly representable. The strict tests send -2^63 itself
       and 2^63 out of line, and NaN fails both comparisons, so it goes there too. In range, C
       truncates toward zero: 2.9 gives 2 and -2.9 gives -2; 1e19 goes out of line. */
    if (__builtin_expect(value > -9223372036854775808.0 && value < 9223372036854775808.0, 1))
        return (long long)value;
    return ZavikBasicRuntime_ClampToInteger(value);
}

/* Integer division and Mod: a zero divisor is a runtime error, and so is the one quotient
 * that does not fit, the smallest Integer divided by -1 (its Mod -1 is refused alike). Only
 * a failing divisor goes out of line. */
static inline long long ZavikBasicRuntime_DivideInteger(long long left, long long right, const char* fileName, int lineNumber, int columnNumber)
{
    /* The smallest Integer is written as -9223372036854775807LL - 1 because 9223372036854775808
       does not fit a long long literal. Dividing it by -1 would give 2^63, one past the largest
       Integer. */
    if (__builtin_expect(right == 0 || (right == -1 && left == -9223372036854775807LL - 1), 0))
        return ZavikBasicRuntime_FailIntegerDivision(left, right, fileName, lineNumber, columnNumber);
    /* C truncates toward zero: -7 / 2 is -3. */
    return left / right;
}

static inline long long ZavikBasicRuntime_ModInteger(long long left, long long right, const char* fileName, int lineNumber, int columnNumber)
{
    /* The same test as DivideInteger, since % by zero, and the smallest Integer % -1, are
       undefined in C. */
    if (__builtin_expect(right == 0 || (right == -1 && left == -9223372036854775807LL - 1), 0))
        return ZavikBasicRuntime_FailIntegerDivision(left, right, fileName, lineNumber, columnNumber);
    /* The result takes the sign of left: -7 Mod 2 is -1 and 7 Mod -2 is 1. */
    return left % right;
}

#ifdef __cplusplus
}
#endif

#endif
