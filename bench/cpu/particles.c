/* Hand-written counterpart of particles.zb. */
#include "ZavikBasicRuntime.h"

/* Position and velocity of one particle, in screen pixels. */
typedef struct Particle
{
    double x, y, vx, vy;
} Particle;

enum { Count = 10000 };

/* Moves each particle one step; a coordinate outside 0..640 or 0..480 flips that velocity
   component, so particles bounce without being clamped. */
static void Update(Particle** parts)
{
    for (long long i = 0; i < Count; ++i)
    {
        Particle* p = parts[i];
        p->x += p->vx;
        p->y += p->vy;
        if (p->x < 0 || p->x > 640)
            p->vx = -p->vx;
        if (p->y < 0 || p->y > 480)
            p->vy = -p->vy;
    }
}

int main(void)
{
    ZavikBasicRuntime_Initialize();
    /* An array of Count pointers, each particle its own allocation, so Update follows one pointer
       per element. */
    Particle** parts = (Particle**)ZavikBasicRuntime_AllocateObject(Count * sizeof(Particle*));
    for (long long i = 0; i < Count; ++i)
    {
        Particle* p = (Particle*)ZavikBasicRuntime_AllocateObject(sizeof(Particle));
        p->x = (double)(i % 640);
        p->y = (double)(i % 480);
        /* Velocities lie in -3..3 and -2..2; particle 0 starts at (0, 0) with velocity (-3, -2). */
        p->vx = (double)(i % 7 - 3);
        p->vy = (double)(i % 5 - 2);
        parts[i] = p;
    }
    for (int frame = 1; frame <= 3000; ++frame)
        Update(parts);
    /* The sum of all positions after 3000 frames is the printed check value. */
    double sum = 0;
    for (long long i = 0; i < Count; ++i)
        sum += parts[i]->x + parts[i]->y;
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Str(sum));
    ZavikBasicRuntime_Finalize();
    return 0;
}
