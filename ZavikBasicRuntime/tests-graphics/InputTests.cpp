// Keyboard, mouse, text input and controllers, fed with injected SDL events and a virtual
// controller.
#include "GraphicsTestSupport.h"

using namespace ZavikBasicGraphicsTests;

namespace {

using Keyboard = GraphicsTest;

// With nothing injected, A reads up. KeyDown reports only the held state, so asking twice while
// held gives the same answer, and a different key stays up.
TEST_F(Keyboard, KeyDownFollowsThePhysicalKey) {
    EXPECT_FALSE(ZavikBasicRuntime_KeyDown(KEY_A));
    InjectKey(SDL_SCANCODE_A, true);
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_A));
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_A));  // asking does not change it
    EXPECT_FALSE(ZavikBasicRuntime_KeyDown(KEY_B));
    InjectKey(SDL_SCANCODE_A, false);
    EXPECT_FALSE(ZavikBasicRuntime_KeyDown(KEY_A));
}

// The repeat event (third argument true) must not add a second press. One KeyHit therefore takes
// the only hit, while KeyDown still reports the key held.
TEST_F(Keyboard, KeyHitReportsEachPressOnceAndIgnoresRepeats) {
    InjectKey(SDL_SCANCODE_SPACE, true);
    InjectKey(SDL_SCANCODE_SPACE, true, true);  // auto-repeat
    EXPECT_TRUE(ZavikBasicRuntime_KeyHit(KEY_SPACE));
    EXPECT_FALSE(ZavikBasicRuntime_KeyHit(KEY_SPACE));  // still held, but no new press
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_SPACE));
    InjectKey(SDL_SCANCODE_SPACE, false);
    // A press and release between two queries still counts.
    InjectKey(SDL_SCANCODE_SPACE, true);
    InjectKey(SDL_SCANCODE_SPACE, false);
    // The Flip between the release and the queries runs the frame loop, yet the press made between
    // the two queries is still reported once, even though the key is up again by then.
    ZavikBasicRuntime_Flip();
    EXPECT_TRUE(ZavikBasicRuntime_KeyHit(KEY_SPACE));
    EXPECT_FALSE(ZavikBasicRuntime_KeyDown(KEY_SPACE));
    EXPECT_FALSE(ZavikBasicRuntime_KeyHit(KEY_SPACE));
}

// Each pair presses the scancode, expects the key code both held and hit, then releases it.
// KEY_ENTER appears twice because both Return and keypad Enter must map to it. SCOPED_TRACE tags
// any failure with the key code.
TEST_F(Keyboard, KeyCodesMapToScancodes) {
    struct Case { int keyCode; SDL_Scancode scancode; };
    const Case cases[] = {
        {KEY_ESC, SDL_SCANCODE_ESCAPE},       {KEY_ENTER, SDL_SCANCODE_RETURN},       {KEY_ENTER, SDL_SCANCODE_KP_ENTER},
        {KEY_0, SDL_SCANCODE_0},              {KEY_9, SDL_SCANCODE_9},                {KEY_Z, SDL_SCANCODE_Z},
        {KEY_NUMPAD_0, SDL_SCANCODE_KP_0},    {KEY_NUMPAD_7, SDL_SCANCODE_KP_7},      {KEY_NUMPAD_ADD, SDL_SCANCODE_KP_PLUS},
        {KEY_F1, SDL_SCANCODE_F1},            {KEY_F12, SDL_SCANCODE_F12},            {KEY_LEFT, SDL_SCANCODE_LEFT},
        {KEY_DOWN, SDL_SCANCODE_DOWN},        {KEY_PAGEUP, SDL_SCANCODE_PAGEUP},      {KEY_DELETE, SDL_SCANCODE_DELETE},
        {KEY_BACKTICK, SDL_SCANCODE_GRAVE},   {KEY_APOSTROPHE, SDL_SCANCODE_APOSTROPHE}, {KEY_LEFT_WIN, SDL_SCANCODE_LGUI},
        {KEY_SEMICOLON, SDL_SCANCODE_SEMICOLON}, {KEY_RIGHT_BRACKET, SDL_SCANCODE_RIGHTBRACKET}, {KEY_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        InjectKey(c.scancode, true);
        EXPECT_TRUE(ZavikBasicRuntime_KeyDown(c.keyCode));
        EXPECT_TRUE(ZavikBasicRuntime_KeyHit(c.keyCode));
        InjectKey(c.scancode, false);
        EXPECT_FALSE(ZavikBasicRuntime_KeyDown(c.keyCode));
    }
    // Key codes follow the runtime's own numbering, with Escape as 1.
    EXPECT_EQ(KEY_ESC, 1);
    // 27, the usual Escape code, is no key here.
    InjectKey(SDL_SCANCODE_ESCAPE, true);
    EXPECT_FALSE(ZavikBasicRuntime_KeyDown(27));
}

// Right Shift sets both the shared KEY_SHIFT and KEY_RIGHT_SHIFT, but not the left-side code.
TEST_F(Keyboard, PairKeysStandForEitherSide) {
    InjectKey(SDL_SCANCODE_RSHIFT, true);
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_SHIFT));
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_RIGHT_SHIFT));
    EXPECT_FALSE(ZavikBasicRuntime_KeyDown(KEY_LEFT_SHIFT));
    // Both names saw the press; asking about one leaves the other's hit.
    EXPECT_TRUE(ZavikBasicRuntime_KeyHit(KEY_SHIFT));
    EXPECT_TRUE(ZavikBasicRuntime_KeyHit(KEY_RIGHT_SHIFT));
    // The same either-side rule holds for Ctrl and Alt, checked with left Ctrl and right Alt while
    // Shift is still held.
    InjectKey(SDL_SCANCODE_LCTRL, true);
    InjectKey(SDL_SCANCODE_RALT, true);
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_CTRL));
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_LEFT_CTRL));
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_ALT));
    EXPECT_TRUE(ZavikBasicRuntime_KeyDown(KEY_RIGHT_ALT));
}

TEST_F(Keyboard, UnknownKeyCodesAreNeverDown) {
    // Nothing is pressed, and 1 (Escape) is left out. Negative, zero, unnamed and far-past-the-end
    // codes must all read as up with no hit.
    for (int code : {-1, 0, 2, 255, 256, 100000}) {
        EXPECT_FALSE(ZavikBasicRuntime_KeyDown(code)) << code;
        EXPECT_FALSE(ZavikBasicRuntime_KeyHit(code)) << code;
    }
}

TEST_F(Keyboard, LosingTheFocusReleasesHeldKeys) {
    InjectKey(SDL_SCANCODE_W, true);
    // Focus loss arrives as a window event with no matching key-up, yet the still-held W must read
    // up afterwards.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ZavikBasicRuntimeTest_InjectEvent(&event);
    EXPECT_FALSE(ZavikBasicRuntime_KeyDown(KEY_W));
}

using Mouse = GraphicsTest;

// Moving to (30, 40) sets the position directly. The loop then covers runtime button 1 as left, 2
// as right and 3 as middle.
TEST_F(Mouse, PositionAndButtons) {
    InjectMouseMove(30, 40);
    EXPECT_EQ(ZavikBasicRuntime_MouseX(), 30);
    EXPECT_EQ(ZavikBasicRuntime_MouseY(), 40);
    struct Case { Uint8 sdlButton; long long index; };
    for (Case c : {Case{SDL_BUTTON_LEFT, 1}, Case{SDL_BUTTON_RIGHT, 2}, Case{SDL_BUTTON_MIDDLE, 3}}) {
        SCOPED_TRACE(c.index);
        // Button events carry their own coordinates (31, 41), which also move the pointer, as the
        // MouseX check after the loop shows.
        InjectMouseButton(c.sdlButton, true, 31, 41);
        EXPECT_TRUE(ZavikBasicRuntime_MouseButton(c.index));
        // The first MouseHit takes the press, so the second reports none while the button is still
        // held.
        EXPECT_TRUE(ZavikBasicRuntime_MouseHit(c.index));
        EXPECT_FALSE(ZavikBasicRuntime_MouseHit(c.index));
        for (long long other = 1; other <= 3; ++other) {
            if (other != c.index) {
                EXPECT_FALSE(ZavikBasicRuntime_MouseButton(other)) << other;
            }
        }
        InjectMouseButton(c.sdlButton, false, 31, 41);
        EXPECT_FALSE(ZavikBasicRuntime_MouseButton(c.index));
    }
    EXPECT_EQ(ZavikBasicRuntime_MouseX(), 31);
    // Indices outside 1 to 3 report neither held nor hit.
    EXPECT_FALSE(ZavikBasicRuntime_MouseButton(0));
    EXPECT_FALSE(ZavikBasicRuntime_MouseHit(9));
}

TEST_F(Mouse, ClicksBetweenQueriesCount) {
    InjectMouseButton(SDL_BUTTON_LEFT, true, 0, 0);
    InjectMouseButton(SDL_BUTTON_LEFT, false, 0, 0);
    // After a press and release with no query between, the button reads up but the click is still
    // kept as one hit.
    EXPECT_FALSE(ZavikBasicRuntime_MouseButton(1));
    EXPECT_TRUE(ZavikBasicRuntime_MouseHit(1));
}

TEST_F(Mouse, PositionIsInScreenPixelsOfAScaledWindow) {
    ZavikBasicRuntime_ScaleWindow(3);
    InjectMouseMove(90, 61);
    // With the window scaled 3 times, window pixel (90, 61) maps to screen (30, 20), since 61 / 3
    // = 20.33 is cut down to 20.
    EXPECT_EQ(ZavikBasicRuntime_MouseX(), 30);
    EXPECT_EQ(ZavikBasicRuntime_MouseY(), 20);
}

TEST_F(Mouse, PositionIsInScreenPixelsOfALetterboxedFullScreen) {
    ZavikBasicRuntime_Graphics(200, 100, true);
    ZavikBasicRuntime_Flip();  // settles where the screen is shown
    // The offscreen driver keeps the window's size in full screen, so this is a 2:1 screen
    // in a 4:3 window either way.
    SDL_Window* window = nullptr;
    // Scans SDL window ids 1 to 999, keeps the first one that exists, then reads that window's
    // size.
    for (Uint32 id = 1; id < 1000 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // The screen keeps its 2:1 shape, centred in the window.
    double scale = std::min(windowWidth / 200.0, windowHeight / 100.0);
    double left = (windowWidth - 200 * scale) / 2, top = (windowHeight - 100 * scale) / 2;
    InjectMouseMove(int(left + 150 * scale), int(top + 25 * scale));
    EXPECT_NEAR(double(ZavikBasicRuntime_MouseX()), 150, 1);
    EXPECT_NEAR(double(ZavikBasicRuntime_MouseY()), 25, 1);
}

using TextInput = GraphicsTest;

TEST_F(TextInput, CollectsTypedTextWhileStarted) {
    // Text arriving before StartTextInput is dropped, so the buffer stays empty.
    InjectText("ignored");  // not started yet
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "");
    ZavikBasicRuntime_StartTextInput();
    // \xC3\xA9 is one two-byte UTF-8 character, so the collected text holds five characters in six
    // bytes.
    InjectText("h\xC3\xA9");
    InjectText("llo");
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "h\xC3\xA9llo");
    // Backspace takes back whole characters.
    for (int i = 0; i < 4; ++i) {
        InjectKey(SDL_SCANCODE_BACKSPACE, true);
        InjectKey(SDL_SCANCODE_BACKSPACE, false);
    }
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "h");
    // After StopTextInput, neither typed text nor Backspace edits the buffer.
    ZavikBasicRuntime_StopTextInput();
    InjectText("x");
    InjectKey(SDL_SCANCODE_BACKSPACE, true);
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "h");  // kept after stopping
}

// A plain TEST rather than the fixture, so it resets graphics and selects headless video itself.
// It resets again at the end so later tests start without this window.
TEST(TextInputBeforeWindow, StartedBeforeGraphicsKeepsCollecting) {
    ZavikBasicRuntimeTest_ResetGraphics();
    ZavikBasicRuntimeTest_UseHeadlessVideo();
    ZavikBasicRuntime_StartTextInput();
    ZavikBasicRuntime_Graphics(64, 48, false);
    // Text input started before any window exists must still be active in SDL once Graphics opens
    // the window, and StopTextInput must turn it off again.
    EXPECT_TRUE(SDL_IsTextInputActive());
    InjectText("ok");
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "ok");
    ZavikBasicRuntime_StopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
    ZavikBasicRuntimeTest_ResetGraphics();
}

TEST_F(TextInput, SetAndClearReplaceTheText) {
    ZavikBasicRuntime_StartTextInput();
    // SetTextInput replaces the buffer and later typed text appends to it. ClearTextInput empties
    // it, and a null argument also gives empty text.
    ZavikBasicRuntime_SetTextInput("Player");
    InjectText("1");
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "Player1");
    ZavikBasicRuntime_ClearTextInput();
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "");
    InjectKey(SDL_SCANCODE_BACKSPACE, true);  // on empty text: nothing
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "");
    ZavikBasicRuntime_SetTextInput(nullptr);
    EXPECT_STREQ(ZavikBasicRuntime_GetTextInput(), "");
}

// A virtual controller with the full layout (15 buttons, 6 axes).
class Controllers : public GraphicsTest {
protected:
    // Describes a virtual joystick of game-controller type with 6 axes and 15 buttons, attaches
    // it, and opens it so SetButton and SetAxis can drive it. Pumping events lets the runtime see
    // the new device before the test queries it. Returns the SDL device index.
    int Attach(const char* name) {
        SDL_VirtualJoystickDesc description;
        SDL_zero(description);
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = 6;
        description.nbuttons = 15;
        description.name = name;
        int device = SDL_JoystickAttachVirtualEx(&description);
        EXPECT_GE(device, 0) << SDL_GetError();
        m_joysticks.push_back(SDL_JoystickOpen(device));
        ZavikBasicRuntimeTest_PumpEvents();
        return device;
    }
    // which indexes m_joysticks, not a runtime slot, and at() throws on a bad index. Each change
    // is pumped so the runtime sees it at once.
    void SetButton(std::size_t which, int button, bool down) {
        SDL_JoystickSetVirtualButton(m_joysticks.at(which), button, down ? 1 : 0);
        ZavikBasicRuntimeTest_PumpEvents();
    }
    void SetAxis(std::size_t which, int axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(m_joysticks.at(which), axis, value);
        ZavikBasicRuntimeTest_PumpEvents();
    }
    // Closes every handle still held, then detaches virtual joysticks at index 0 while the first
    // device is virtual, all before the base teardown.
    void TearDown() override {
        for (SDL_Joystick* joystick : m_joysticks) SDL_JoystickClose(joystick);
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) SDL_JoystickDetachVirtual(0);
        GraphicsTest::TearDown();
    }
    // Opened handles in Attach order. A test that closes one also erases it here.
    std::vector<SDL_Joystick*> m_joysticks;
};

TEST_F(Controllers, ConnectionNameButtonsAndAxes) {
    // Before anything is attached, slot 0 reports not connected and an empty name.
    EXPECT_EQ(ZavikBasicRuntime_JoyCount(), 0);
    EXPECT_FALSE(ZavikBasicRuntime_JoyConnected(0));
    EXPECT_STREQ(ZavikBasicRuntime_JoyName(0), "");
    Attach("Test Pad");
    EXPECT_EQ(ZavikBasicRuntime_JoyCount(), 1);
    EXPECT_TRUE(ZavikBasicRuntime_JoyConnected(0));
    EXPECT_STREQ(ZavikBasicRuntime_JoyName(0), "Test Pad");

    SetButton(0, JOY_BUTTON_Y, true);
    EXPECT_TRUE(ZavikBasicRuntime_JoyButtonDown(0, JOY_BUTTON_Y));
    EXPECT_FALSE(ZavikBasicRuntime_JoyButtonDown(0, JOY_BUTTON_A));
    // A button hit is taken by the first query, like a key hit.
    EXPECT_TRUE(ZavikBasicRuntime_JoyButtonHit(0, JOY_BUTTON_Y));
    EXPECT_FALSE(ZavikBasicRuntime_JoyButtonHit(0, JOY_BUTTON_Y));
    SetButton(0, JOY_BUTTON_Y, false);
    EXPECT_FALSE(ZavikBasicRuntime_JoyButtonDown(0, JOY_BUTTON_Y));
    // A press and release between queries still leaves one hit.
    SetButton(0, JOY_BUTTON_DPAD_RIGHT, true);
    SetButton(0, JOY_BUTTON_DPAD_RIGHT, false);
    EXPECT_TRUE(ZavikBasicRuntime_JoyButtonHit(0, JOY_BUTTON_DPAD_RIGHT));

    // The ends of the Sint16 range read as 1.0 and -1.0, a trigger at 32767 reads 1.0, an
    // untouched axis reads 0.0, and 16384 reads about 0.5.
    SetAxis(0, JOY_AXIS_LEFT_X, 32767);
    SetAxis(0, JOY_AXIS_LEFT_Y, -32768);
    SetAxis(0, JOY_AXIS_RIGHT_TRIGGER, 32767);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_LEFT_X), 1.0);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_LEFT_Y), -1.0);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_RIGHT_X), 0.0);
    EXPECT_DOUBLE_EQ(ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_RIGHT_TRIGGER), 1.0);
    SetAxis(0, JOY_AXIS_LEFT_X, 16384);
    EXPECT_NEAR(ZavikBasicRuntime_JoyAxis(0, JOY_AXIS_LEFT_X), 0.5, 0.001);

    // Out-of-range questions get neutral answers.
    EXPECT_FALSE(ZavikBasicRuntime_JoyButtonDown(0, 99));
    // Controller 5, axis 17 and controller -1 all lie outside what exists.
    EXPECT_FALSE(ZavikBasicRuntime_JoyButtonDown(5, JOY_BUTTON_A));
    EXPECT_EQ(ZavikBasicRuntime_JoyAxis(0, 17), 0.0);
    EXPECT_EQ(ZavikBasicRuntime_JoyAxis(-1, 0), 0.0);
}

TEST_F(Controllers, SlotsStayPutWhenAnotherControllerLeaves) {
    Attach("First");
    Attach("Second");
    // After First leaves, Second keeps runtime slot 1 and slot 0 becomes free, while JoyCount
    // counts only the connected pad.
    EXPECT_EQ(ZavikBasicRuntime_JoyCount(), 2);
    EXPECT_STREQ(ZavikBasicRuntime_JoyName(1), "Second");
    // The first handle is closed and erased before its device is detached, so m_joysticks[0] is
    // now Second.
    SDL_JoystickClose(m_joysticks[0]);
    m_joysticks.erase(m_joysticks.begin());
    SDL_JoystickDetachVirtual(0);
    ZavikBasicRuntimeTest_PumpEvents();
    EXPECT_EQ(ZavikBasicRuntime_JoyCount(), 1);
    EXPECT_FALSE(ZavikBasicRuntime_JoyConnected(0));
    EXPECT_STREQ(ZavikBasicRuntime_JoyName(1), "Second");
    // SetButton(0) drives m_joysticks[0], which is Second, so the press shows at runtime slot 1.
    SetButton(0, JOY_BUTTON_START, true);
    EXPECT_TRUE(ZavikBasicRuntime_JoyButtonDown(1, JOY_BUTTON_START));
    Attach("Third");  // takes the free slot
    EXPECT_STREQ(ZavikBasicRuntime_JoyName(0), "Third");
}

TEST(ControllersWithoutWindow, WorkBeforeGraphics) {
    ZavikBasicRuntimeTest_ResetGraphics();
    EXPECT_EQ(ZavikBasicRuntime_JoyCount(), 0);  // starts controller support
    // Builds the same virtual pad by hand, since this plain TEST has no fixture. Pumping events
    // puts it in slot 0 with no window open.
    SDL_VirtualJoystickDesc description;
    SDL_zero(description);
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = 6;
    description.nbuttons = 15;
    description.name = "Early Pad";
    int device = SDL_JoystickAttachVirtualEx(&description);
    ASSERT_GE(device, 0);
    ZavikBasicRuntimeTest_PumpEvents();
    EXPECT_EQ(ZavikBasicRuntime_JoyCount(), 1);
    EXPECT_STREQ(ZavikBasicRuntime_JoyName(0), "Early Pad");
    // Detaches by the returned device index, then resets graphics so later tests start clean.
    SDL_JoystickDetachVirtual(device);
    ZavikBasicRuntimeTest_ResetGraphics();
}

}  // namespace
