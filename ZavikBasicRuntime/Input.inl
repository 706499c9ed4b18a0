/* Input: keyboard, mouse, text input and game controllers, kept up to date from SDL's events
 * (Flip pumps them; the queries below pump too, at most once a millisecond).
 *
 * Key codes are the header's ZavikBasicScancode values, matched to SDL scancodes, so a key
 * means a position on the keyboard whatever its layout. KEY_SHIFT, KEY_CTRL and KEY_ALT stand
 * for either key of the pair, KEY_ENTER for both Enter keys.
 * Mouse buttons: 1 left, 2 right, 3 middle, 4 and 5 the side buttons. MouseX and MouseY are
 * in screen (canvas) pixels.
 * KeyHit, MouseHit and JoyButtonHit tell whether the key or button went down since the
 * previous call that asked about the same key or button (since the start for the first).
 * Controllers: JoyCount connected ones, each in a fixed slot 0, 1, ... from its connection
 * until it goes away; a new one takes the lowest free slot. Buttons and axes follow the
 * header's JOY_BUTTON_* and JOY_AXIS_* (a controller layout); sticks read -1 to 1, triggers
 * 0 to 1. A joystick that SDL knows no controller layout for reports its raw buttons and axes
 * by number. */

enum
{
    ZBRT_KEY_CODES = 256,
    ZBRT_MOUSE_BUTTONS = 6,  /* 1 to 5 */
    ZBRT_JOY_SLOTS = 16,
    ZBRT_JOY_BUTTONS = 32,
    ZBRT_MAX_TEXT_INPUT = 1 << 20,
};

typedef struct zbrtJoySlot
{
    SDL_GameController* controller; /* or null for a joystick without a controller layout */
    SDL_Joystick* joystick;
    SDL_JoystickID instance;
    bool connected;
    unsigned buttonHits[ZBRT_JOY_BUTTONS];
} zbrtJoySlot;

typedef struct zbrtInputState
{
    bool scancodeDown[SDL_NUM_SCANCODES];
    unsigned keyHits[ZBRT_KEY_CODES];
    int mouseX, mouseY;
    bool mouseDown[ZBRT_MOUSE_BUTTONS];
    unsigned mouseHits[ZBRT_MOUSE_BUTTONS];
    bool textInputActive;
    char* text;
    size_t textLength, textCapacity;
    zbrtJoySlot joys[ZBRT_JOY_SLOTS];
} zbrtInputState;

static zbrtInputState zbrtInput;

/* Each key code's SDL scancodes (at most two). */
typedef struct zbrtKeyMapping
{
    unsigned char keyCode;
    SDL_Scancode scancodes[2];
} zbrtKeyMapping;

static const zbrtKeyMapping zbrtKeyMappings[] = {
    { KEY_BACKSPACE, { SDL_SCANCODE_BACKSPACE } },
    { KEY_TAB, { SDL_SCANCODE_TAB } },
    { KEY_ENTER, { SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER } },
    { KEY_SHIFT, { SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT } },
    { KEY_CTRL, { SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL } },
    { KEY_ALT, { SDL_SCANCODE_LALT, SDL_SCANCODE_RALT } },
    { KEY_PAUSE, { SDL_SCANCODE_PAUSE } },
    { KEY_CAPSLOCK, { SDL_SCANCODE_CAPSLOCK } },
    { KEY_ESC, { SDL_SCANCODE_ESCAPE } },
    { KEY_SPACE, { SDL_SCANCODE_SPACE } },
    { KEY_PAGEUP, { SDL_SCANCODE_PAGEUP } },
    { KEY_PAGEDOWN, { SDL_SCANCODE_PAGEDOWN } },
    { KEY_END, { SDL_SCANCODE_END } },
    { KEY_HOME, { SDL_SCANCODE_HOME } },
    { KEY_LEFT, { SDL_SCANCODE_LEFT } },
    { KEY_UP, { SDL_SCANCODE_UP } },
    { KEY_RIGHT, { SDL_SCANCODE_RIGHT } },
    { KEY_DOWN, { SDL_SCANCODE_DOWN } },
    { KEY_PRINTSCREEN, { SDL_SCANCODE_PRINTSCREEN } },
    { KEY_INSERT, { SDL_SCANCODE_INSERT } },
    { KEY_DELETE, { SDL_SCANCODE_DELETE } },
    { KEY_0, { SDL_SCANCODE_0 } },
    { KEY_1, { SDL_SCANCODE_1 } },
    { KEY_2, { SDL_SCANCODE_2 } },
    { KEY_3, { SDL_SCANCODE_3 } },
    { KEY_4, { SDL_SCANCODE_4 } },
    { KEY_5, { SDL_SCANCODE_5 } },
    { KEY_6, { SDL_SCANCODE_6 } },
    { KEY_7, { SDL_SCANCODE_7 } },
    { KEY_8, { SDL_SCANCODE_8 } },
    { KEY_9, { SDL_SCANCODE_9 } },
    { KEY_A, { SDL_SCANCODE_A } },
    { KEY_B, { SDL_SCANCODE_B } },
    { KEY_C, { SDL_SCANCODE_C } },
    { KEY_D, { SDL_SCANCODE_D } },
    { KEY_E, { SDL_SCANCODE_E } },
    { KEY_F, { SDL_SCANCODE_F } },
    { KEY_G, { SDL_SCANCODE_G } },
    { KEY_H, { SDL_SCANCODE_H } },
    { KEY_I, { SDL_SCANCODE_I } },
    { KEY_J, { SDL_SCANCODE_J } },
    { KEY_K, { SDL_SCANCODE_K } },
    { KEY_L, { SDL_SCANCODE_L } },
    { KEY_M, { SDL_SCANCODE_M } },
    { KEY_N, { SDL_SCANCODE_N } },
    { KEY_O, { SDL_SCANCODE_O } },
    { KEY_P, { SDL_SCANCODE_P } },
    { KEY_Q, { SDL_SCANCODE_Q } },
    { KEY_R, { SDL_SCANCODE_R } },
    { KEY_S, { SDL_SCANCODE_S } },
    { KEY_T, { SDL_SCANCODE_T } },
    { KEY_U, { SDL_SCANCODE_U } },
    { KEY_V, { SDL_SCANCODE_V } },
    { KEY_W, { SDL_SCANCODE_W } },
    { KEY_X, { SDL_SCANCODE_X } },
    { KEY_Y, { SDL_SCANCODE_Y } },
    { KEY_Z, { SDL_SCANCODE_Z } },
    { KEY_LEFT_WIN, { SDL_SCANCODE_LGUI } },
    { KEY_RIGHT_WIN, { SDL_SCANCODE_RGUI } },
    { KEY_APPS, { SDL_SCANCODE_APPLICATION } },
    { KEY_NUMPAD_0, { SDL_SCANCODE_KP_0 } },
    { KEY_NUMPAD_1, { SDL_SCANCODE_KP_1 } },
    { KEY_NUMPAD_2, { SDL_SCANCODE_KP_2 } },
    { KEY_NUMPAD_3, { SDL_SCANCODE_KP_3 } },
    { KEY_NUMPAD_4, { SDL_SCANCODE_KP_4 } },
    { KEY_NUMPAD_5, { SDL_SCANCODE_KP_5 } },
    { KEY_NUMPAD_6, { SDL_SCANCODE_KP_6 } },
    { KEY_NUMPAD_7, { SDL_SCANCODE_KP_7 } },
    { KEY_NUMPAD_8, { SDL_SCANCODE_KP_8 } },
    { KEY_NUMPAD_9, { SDL_SCANCODE_KP_9 } },
    { KEY_NUMPAD_MULTIPLY, { SDL_SCANCODE_KP_MULTIPLY } },
    { KEY_NUMPAD_ADD, { SDL_SCANCODE_KP_PLUS } },
    { KEY_NUMPAD_SEPARATOR, { SDL_SCANCODE_KP_COMMA } },
    { KEY_NUMPAD_SUBTRACT, { SDL_SCANCODE_KP_MINUS } },
    { KEY_NUMPAD_DECIMAL, { SDL_SCANCODE_KP_PERIOD } },
    { KEY_NUMPAD_DIVIDE, { SDL_SCANCODE_KP_DIVIDE } },
    { KEY_F1, { SDL_SCANCODE_F1 } },
    { KEY_F2, { SDL_SCANCODE_F2 } },
    { KEY_F3, { SDL_SCANCODE_F3 } },
    { KEY_F4, { SDL_SCANCODE_F4 } },
    { KEY_F5, { SDL_SCANCODE_F5 } },
    { KEY_F6, { SDL_SCANCODE_F6 } },
    { KEY_F7, { SDL_SCANCODE_F7 } },
    { KEY_F8, { SDL_SCANCODE_F8 } },
    { KEY_F9, { SDL_SCANCODE_F9 } },
    { KEY_F10, { SDL_SCANCODE_F10 } },
    { KEY_F11, { SDL_SCANCODE_F11 } },
    { KEY_F12, { SDL_SCANCODE_F12 } },
    { KEY_NUMLOCK, { SDL_SCANCODE_NUMLOCKCLEAR } },
    { KEY_SCROLLLOCK, { SDL_SCANCODE_SCROLLLOCK } },
    { KEY_LEFT_SHIFT, { SDL_SCANCODE_LSHIFT } },
    { KEY_RIGHT_SHIFT, { SDL_SCANCODE_RSHIFT } },
    { KEY_LEFT_CTRL, { SDL_SCANCODE_LCTRL } },
    { KEY_RIGHT_CTRL, { SDL_SCANCODE_RCTRL } },
    { KEY_LEFT_ALT, { SDL_SCANCODE_LALT } },
    { KEY_RIGHT_ALT, { SDL_SCANCODE_RALT } },
    { KEY_SEMICOLON, { SDL_SCANCODE_SEMICOLON } },
    { KEY_EQUALS, { SDL_SCANCODE_EQUALS } },
    { KEY_COMMA, { SDL_SCANCODE_COMMA } },
    { KEY_MINUS, { SDL_SCANCODE_MINUS } },
    { KEY_PERIOD, { SDL_SCANCODE_PERIOD } },
    { KEY_SLASH, { SDL_SCANCODE_SLASH } },
    { KEY_BACKTICK, { SDL_SCANCODE_GRAVE } },
    { KEY_LEFT_BRACKET, { SDL_SCANCODE_LEFTBRACKET } },
    { KEY_BACKSLASH, { SDL_SCANCODE_BACKSLASH } },
    { KEY_RIGHT_BRACKET, { SDL_SCANCODE_RIGHTBRACKET } },
    { KEY_APOSTROPHE, { SDL_SCANCODE_APOSTROPHE } },
};

/* Tables built from zbrtKeyMappings on first use: key code -> scancodes, and
 * scancode -> key codes (a scancode can belong to a pair key and its own key). */
static SDL_Scancode zbrtKeyScancodes[ZBRT_KEY_CODES][2];
static unsigned char zbrtScancodeKeys[SDL_NUM_SCANCODES][2];
static bool zbrtKeyTablesReady;

static void zbrt_InputBuildKeyTables(void)
{
    if (zbrtKeyTablesReady)
        return;
    for (size_t index = 0; index < sizeof zbrtKeyMappings / sizeof zbrtKeyMappings[0]; ++index)
    {
        const zbrtKeyMapping* mapping = &zbrtKeyMappings[index];
        for (int which = 0; which < 2; ++which)
        {
            SDL_Scancode scancode = mapping->scancodes[which];
            zbrtKeyScancodes[mapping->keyCode][which] = scancode;
            if (scancode == SDL_SCANCODE_UNKNOWN)
                continue;
            unsigned char* keys = zbrtScancodeKeys[scancode];
            if (keys[0] == 0)
                keys[0] = mapping->keyCode;
            else
                keys[1] = mapping->keyCode;
        }
    }
    zbrtKeyTablesReady = true;
}

static void zbrt_InputReset(void)
{
    zbrt_InputCloseDevices();
    free(zbrtInput.text);
    memset(&zbrtInput, 0, sizeof zbrtInput);
}

/* ---- Events ---------------------------------------------------------------------------- */

static int zbrt_InputMouseButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    case SDL_BUTTON_X1: return 4;
    case SDL_BUTTON_X2: return 5;
    default: return 0;
    }
}

static void zbrt_InputAppendText(const char* text)
{
    size_t length = strlen(text);
    if (zbrtInput.textLength + length > ZBRT_MAX_TEXT_INPUT)
        return;
    if (zbrtInput.textLength + length + 1 > zbrtInput.textCapacity)
    {
        size_t capacity = zbrtInput.textCapacity < 64 ? 64 : zbrtInput.textCapacity;
        while (capacity < zbrtInput.textLength + length + 1)
            capacity *= 2;
        char* grown = (char*)realloc(zbrtInput.text, capacity);
        if (grown == NULL)
            zbrt_Fail("out of memory");
        zbrtInput.text = grown;
        zbrtInput.textCapacity = capacity;
    }
    memcpy(zbrtInput.text + zbrtInput.textLength, text, length);
    zbrtInput.textLength += length;
    zbrtInput.text[zbrtInput.textLength] = '\0';
}

/* Backspace in a text field removes the last character (a whole UTF-8 sequence). */
static void zbrt_InputRemoveLastCharacter(void)
{
    while (zbrtInput.textLength > 0)
    {
        unsigned char byte = (unsigned char)zbrtInput.text[--zbrtInput.textLength];
        if ((byte & 0xC0) != 0x80)
            break;
    }
    if (zbrtInput.text != NULL)
        zbrtInput.text[zbrtInput.textLength] = '\0';
}

static zbrtJoySlot* zbrt_InputJoyByInstance(SDL_JoystickID instance)
{
    for (int slot = 0; slot < ZBRT_JOY_SLOTS; ++slot)
        if (zbrtInput.joys[slot].connected && zbrtInput.joys[slot].instance == instance)
            return &zbrtInput.joys[slot];
    return NULL;
}

static void zbrt_InputJoyAdded(int deviceIndex)
{
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || zbrt_InputJoyByInstance(instance) != NULL)
        return;
    zbrtJoySlot* open = NULL;
    for (int slot = 0; slot < ZBRT_JOY_SLOTS && open == NULL; ++slot)
        if (!zbrtInput.joys[slot].connected)
            open = &zbrtInput.joys[slot];
    if (open == NULL)
        return;
    memset(open, 0, sizeof *open);
    if (SDL_IsGameController(deviceIndex))
    {
        open->controller = SDL_GameControllerOpen(deviceIndex);
        if (open->controller != NULL)
            open->joystick = SDL_GameControllerGetJoystick(open->controller);
    }
    if (open->joystick == NULL)
        open->joystick = SDL_JoystickOpen(deviceIndex);
    if (open->joystick == NULL)
        return;
    open->instance = SDL_JoystickInstanceID(open->joystick);
    open->connected = true;
}

static void zbrt_InputJoyClose(zbrtJoySlot* slot)
{
    if (slot->controller != NULL)
        SDL_GameControllerClose(slot->controller);
    else if (slot->joystick != NULL)
        SDL_JoystickClose(slot->joystick);
    memset(slot, 0, sizeof *slot);
}

/* Opens the controllers that are connected when the joystick subsystem starts. */
static void zbrt_InputOpenDevices(void)
{
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
        zbrt_InputJoyAdded(index);
}

static void zbrt_InputCloseDevices(void)
{
    for (int slot = 0; slot < ZBRT_JOY_SLOTS; ++slot)
        if (zbrtInput.joys[slot].connected)
            zbrt_InputJoyClose(&zbrtInput.joys[slot]);
}

static void zbrt_InputHandleEvent(const SDL_Event* event)
{
    switch (event->type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        SDL_Scancode scancode = event->key.keysym.scancode;
        if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES)
            break;
        bool down = event->type == SDL_KEYDOWN;
        bool wasDown = zbrtInput.scancodeDown[scancode];
        zbrtInput.scancodeDown[scancode] = down;
        if (down && !wasDown && !event->key.repeat)
        {
            zbrt_InputBuildKeyTables();
            for (int which = 0; which < 2; ++which)
            {
                unsigned char keyCode = zbrtScancodeKeys[scancode][which];
                if (keyCode != 0 && zbrtInput.keyHits[keyCode] < UINT_MAX)
                    zbrtInput.keyHits[keyCode]++;
            }
        }
        if (down && zbrtInput.textInputActive && scancode == SDL_SCANCODE_BACKSPACE)
            zbrt_InputRemoveLastCharacter();
        break;
    }
    case SDL_TEXTINPUT:
        if (zbrtInput.textInputActive)
            zbrt_InputAppendText(event->text.text);
        break;
    case SDL_MOUSEMOTION:
        zbrt_GraphicsWindowToCanvas(event->motion.x, event->motion.y, &zbrtInput.mouseX, &zbrtInput.mouseY);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        int index = zbrt_InputMouseButtonIndex(event->button.button);
        zbrt_GraphicsWindowToCanvas(event->button.x, event->button.y, &zbrtInput.mouseX, &zbrtInput.mouseY);
        if (index == 0)
            break;
        bool down = event->type == SDL_MOUSEBUTTONDOWN;
        if (down && !zbrtInput.mouseDown[index] && zbrtInput.mouseHits[index] < UINT_MAX)
            zbrtInput.mouseHits[index]++;
        zbrtInput.mouseDown[index] = down;
        break;
    }
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            /* Keys released while another window has the focus never report it. */
            memset(zbrtInput.scancodeDown, 0, sizeof zbrtInput.scancodeDown);
            memset(zbrtInput.mouseDown, 0, sizeof zbrtInput.mouseDown);
        }
        break;
    case SDL_JOYDEVICEADDED:
        zbrt_InputJoyAdded(event->jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
    {
        zbrtJoySlot* slot = zbrt_InputJoyByInstance(event->jdevice.which);
        if (slot != NULL)
            zbrt_InputJoyClose(slot);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    {
        zbrtJoySlot* slot = zbrt_InputJoyByInstance(event->cbutton.which);
        if (slot != NULL && slot->controller != NULL && event->cbutton.button < ZBRT_JOY_BUTTONS && slot->buttonHits[event->cbutton.button] < UINT_MAX)
            slot->buttonHits[event->cbutton.button]++;
        break;
    }
    case SDL_JOYBUTTONDOWN:
    {
        /* Controllers report through their layout above; raw buttons count only for
         * joysticks without one. */
        zbrtJoySlot* slot = zbrt_InputJoyByInstance(event->jbutton.which);
        if (slot != NULL && slot->controller == NULL && event->jbutton.button < ZBRT_JOY_BUTTONS && slot->buttonHits[event->jbutton.button] < UINT_MAX)
            slot->buttonHits[event->jbutton.button]++;
        break;
    }
    default:
        break;
    }
}

/* ---- Keyboard ------------------------------------------------------------------------------ */

bool ZavikBasicRuntime_KeyDown(int keyCode)
{
    if (keyCode <= 0 || keyCode >= ZBRT_KEY_CODES)
        return false;
    zbrt_GraphicsPumpEventsIfDue();
    zbrt_InputBuildKeyTables();
    const SDL_Scancode* scancodes = zbrtKeyScancodes[keyCode];
    return (scancodes[0] != SDL_SCANCODE_UNKNOWN && zbrtInput.scancodeDown[scancodes[0]])
        || (scancodes[1] != SDL_SCANCODE_UNKNOWN && zbrtInput.scancodeDown[scancodes[1]]);
}

bool ZavikBasicRuntime_KeyHit(int keyCode)
{
    if (keyCode <= 0 || keyCode >= ZBRT_KEY_CODES)
        return false;
    zbrt_GraphicsPumpEventsIfDue();
    bool hit = zbrtInput.keyHits[keyCode] > 0;
    zbrtInput.keyHits[keyCode] = 0;
    return hit;
}

/* ---- Mouse ------------------------------------------------------------------------------ */

bool ZavikBasicRuntime_MouseButton(long long buttonIndex)
{
    if (buttonIndex < 1 || buttonIndex >= ZBRT_MOUSE_BUTTONS)
        return false;
    zbrt_GraphicsPumpEventsIfDue();
    return zbrtInput.mouseDown[buttonIndex];
}

bool ZavikBasicRuntime_MouseHit(long long buttonIndex)
{
    if (buttonIndex < 1 || buttonIndex >= ZBRT_MOUSE_BUTTONS)
        return false;
    zbrt_GraphicsPumpEventsIfDue();
    bool hit = zbrtInput.mouseHits[buttonIndex] > 0;
    zbrtInput.mouseHits[buttonIndex] = 0;
    return hit;
}

long long ZavikBasicRuntime_MouseX(void)
{
    zbrt_GraphicsPumpEventsIfDue();
    return zbrtInput.mouseX;
}

long long ZavikBasicRuntime_MouseY(void)
{
    zbrt_GraphicsPumpEventsIfDue();
    return zbrtInput.mouseY;
}

/* ---- Text input ---------------------------------------------------------------------------- */

/* Text input (and with it an input method) runs only between StartTextInput and
 * StopTextInput, also when they come before Graphics. */
static void zbrt_InputApplyTextInput(void)
{
    if (zbrtGraphics.window == NULL)
        return;
    if (zbrtInput.textInputActive)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void ZavikBasicRuntime_StartTextInput(void)
{
    zbrtInput.textInputActive = true;
    zbrt_InputApplyTextInput();
}

void ZavikBasicRuntime_StopTextInput(void)
{
    zbrt_GraphicsPumpEventsIfDue();
    zbrtInput.textInputActive = false;
    zbrt_InputApplyTextInput();
}

void ZavikBasicRuntime_ClearTextInput(void)
{
    zbrtInput.textLength = 0;
    if (zbrtInput.text != NULL)
        zbrtInput.text[0] = '\0';
}

void ZavikBasicRuntime_SetTextInput(const char* value)
{
    ZavikBasicRuntime_ClearTextInput();
    zbrt_InputAppendText(zbrt_Text(value));
}

const char* ZavikBasicRuntime_GetTextInput(void)
{
    zbrt_GraphicsPumpEventsIfDue();
    return zbrt_CopyText(zbrtInput.text != NULL ? zbrtInput.text : "", zbrtInput.textLength);
}

/* ---- Controllers ---------------------------------------------------------------------------- */

/* Controller queries work without a window: they start SDL's controller support themselves. */
static zbrtJoySlot* zbrt_InputJoySlot(long long joy)
{
    if (!(zbrtGraphics.sdlSubsystems & SDL_INIT_GAMECONTROLLER) && !zbrt_GraphicsTrySdl(SDL_INIT_GAMECONTROLLER))
        return NULL;
    zbrt_GraphicsPumpEventsIfDue();
    if (joy < 0 || joy >= ZBRT_JOY_SLOTS || !zbrtInput.joys[joy].connected)
        return NULL;
    return &zbrtInput.joys[joy];
}

long long ZavikBasicRuntime_JoyCount(void)
{
    zbrt_InputJoySlot(-1);
    long long count = 0;
    for (int slot = 0; slot < ZBRT_JOY_SLOTS; ++slot)
        if (zbrtInput.joys[slot].connected)
            ++count;
    return count;
}

bool ZavikBasicRuntime_JoyConnected(long long joy)
{
    return zbrt_InputJoySlot(joy) != NULL;
}

const char* ZavikBasicRuntime_JoyName(long long joy)
{
    zbrtJoySlot* slot = zbrt_InputJoySlot(joy);
    const char* name = NULL;
    if (slot != NULL)
        name = slot->controller != NULL ? SDL_GameControllerName(slot->controller) : SDL_JoystickName(slot->joystick);
    if (name == NULL)
        name = "";
    return zbrt_CopyText(name, strlen(name));
}

bool ZavikBasicRuntime_JoyButtonDown(long long joy, long long button)
{
    zbrtJoySlot* slot = zbrt_InputJoySlot(joy);
    if (slot == NULL || button < 0 || button >= ZBRT_JOY_BUTTONS)
        return false;
    if (slot->controller != NULL)
        return button < SDL_CONTROLLER_BUTTON_MAX && SDL_GameControllerGetButton(slot->controller, (SDL_GameControllerButton)button) != 0;
    return button < SDL_JoystickNumButtons(slot->joystick) && SDL_JoystickGetButton(slot->joystick, (int)button) != 0;
}

bool ZavikBasicRuntime_JoyButtonHit(long long joy, long long button)
{
    zbrtJoySlot* slot = zbrt_InputJoySlot(joy);
    if (slot == NULL || button < 0 || button >= ZBRT_JOY_BUTTONS)
        return false;
    bool hit = slot->buttonHits[button] > 0;
    slot->buttonHits[button] = 0;
    return hit;
}

double ZavikBasicRuntime_JoyAxis(long long joy, long long axis)
{
    zbrtJoySlot* slot = zbrt_InputJoySlot(joy);
    if (slot == NULL || axis < 0)
        return 0;
    Sint16 value;
    if (slot->controller != NULL)
    {
        if (axis >= SDL_CONTROLLER_AXIS_MAX)
            return 0;
        value = SDL_GameControllerGetAxis(slot->controller, (SDL_GameControllerAxis)axis);
    }
    else
    {
        if (axis >= SDL_JoystickNumAxes(slot->joystick))
            return 0;
        value = SDL_JoystickGetAxis(slot->joystick, (int)axis);
    }
    double result = value / 32767.0;
    return result < -1 ? -1 : result > 1 ? 1 : result;
}
