/* A program shaped like the C writer's output that uses physics, particles and sound, run
 * as a child process: it prints what it sees and ends with its music still playing. The
 * first argument names a sound file. */

#include "ZavikBasicRuntime.h"

static const char* soundFile = "";

static void Print(const char* label, double value)
{
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Concat(label, ZavikBasicRuntime_Str(value)));
}

static int ZavikBasicProgram_Main(void)
{
    ZavikBasicRuntime_Initialize();
    ZavikBasicRuntime_DebugPushFrame();

    /* A crate falls onto a floor whose top edge is at y = 400. */
    ZavikBasicRuntime_DebugStatement("/src/crate.zb", 2, 1);
    long long world = ZavikBasicRuntime_CreatePhysicsWorld(0, 600);
    long long floor = ZavikBasicRuntime_CreatePhysicsBox(world, 320, 420, 640, 40, true);
    long long crate = ZavikBasicRuntime_CreatePhysicsBox(world, 320, 100, 32, 32, false);
    long long landedAt = -1;
    for (long long frame = 0; frame < 180; ++frame)
    {
        ZavikBasicRuntime_UpdatePhysics(world, 1.0 / 60);
        if (landedAt < 0 && ZavikBasicRuntime_BodyIsColliding(crate))
            landedAt = frame;
    }
    Print("crate y ", (double)ZavikBasicRuntime_BodyY(crate));
    Print("landed ", landedAt >= 0 ? 1.0 : 0.0);
    Print("pairs ", (double)ZavikBasicRuntime_PhysicsCollisionCount(world));
    Print("other ", (double)(ZavikBasicRuntime_BodyCollisionOther(crate, 0) == floor));

    /* Sparks: 40 emitted, all gone after their one-second life. */
    long long sparks = ZavikBasicRuntime_CreateParticleSystem(100);
    ZavikBasicRuntime_EmitParticles(sparks, 40, 320, 400);
    Print("sparks ", (double)ZavikBasicRuntime_ParticleCount(sparks));
    ZavikBasicRuntime_UpdateParticles(sparks, 1.5);
    Print("sparks later ", (double)ZavikBasicRuntime_ParticleCount(sparks));

    /* Sound and looping music that are still playing when the program ends. */
    long long thud = ZavikBasicRuntime_LoadSfx(soundFile);
    ZavikBasicRuntime_LoopSfx(thud, true);
    ZavikBasicRuntime_PlayBGM(soundFile, true);
    ZavikBasicRuntime_DebugPrint("playing");

    ZavikBasicRuntime_DebugPopFrame();
    ZavikBasicRuntime_Finalize();
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1)
        soundFile = argv[1];
    int exitCode = ZavikBasicProgram_Main();
    ZavikBasicRuntime_Exit(exitCode);
    return exitCode;
}
