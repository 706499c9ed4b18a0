/* Particle systems: a fixed capacity of particles that are emitted from a point, move
 * under gravity and attraction, may bounce inside a rectangle, and die at the end of
 * their life.
 *
 * Units: pixels, seconds, degrees. A direction of 0 degrees points right and 90 down (the
 * screen's y grows downwards, so angles turn clockwise). Each new particle draws its
 * life, speed, direction and size uniformly from the system's ranges. A system's random
 * numbers come from a generator of its own, seeded from the program's generator when the
 * system is made, so SeedRnd makes effects repeat without the effects disturbing the
 * program's own sequence. */

#ifndef ZBRT_DEGREES_PER_RADIAN
#define ZBRT_DEGREES_PER_RADIAN (180.0 / 3.14159265358979323846)
#endif

enum
{
    ZBRT_MAX_PARTICLE_CAPACITY = 10000000
};

typedef struct zbrtParticle
{
    double x;
    double y;
    double velocityX;
    double velocityY;
    double age;
    double life;
    double scale;
} zbrtParticle;

typedef struct zbrtParticleSystem
{
    zbrtParticle* particles;
    long long count;
    long long capacity;
    long long image;
    double lifeMinimum, lifeMaximum;
    double speedMinimum, speedMaximum;
    double directionMinimum, directionMaximum;
    double sizeMinimum, sizeMaximum;
    double gravityX, gravityY;
    double attraction;
    /* Where the latest EmitParticles put new particles: what attraction pulls towards. */
    double emitterX, emitterY;
    bool bounded;
    double boundsLeft, boundsTop, boundsRight, boundsBottom;
    double bounce;
    uint64_t random;
} zbrtParticleSystem;

static zbrtParticleSystem** zbrtParticleSystems;
static long long zbrtParticleSystemCount;
static long long zbrtParticleSystemCapacity;

static zbrtParticleSystem* zbrt_GetParticleSystem(long long system)
{
    if (system < 1 || system > zbrtParticleSystemCount || zbrtParticleSystems[system - 1] == NULL)
        zbrt_Fail("invalid particle system reference %lld", system);
    return zbrtParticleSystems[system - 1];
}

/* A number in [minimum, maximum] from the system's own generator (splitmix64). */
static double zbrt_ParticleRandom(zbrtParticleSystem* system, double minimum, double maximum)
{
    uint64_t value = zbrt_SplitMix64(&system->random);
    double unit = (double)(value >> 11) * 0x1.0p-53;
    return minimum + (maximum - minimum) * unit;
}

/* Orders a range; a range with a NaN or an infinity leaves the old one. */
static void zbrt_SetParticleRange(double minimum, double maximum, double lowest, double* minimumOut, double* maximumOut)
{
    if (!isfinite(minimum) || !isfinite(maximum))
        return;
    if (minimum > maximum)
    {
        double swap = minimum;
        minimum = maximum;
        maximum = swap;
    }
    *minimumOut = minimum < lowest ? lowest : minimum;
    *maximumOut = maximum < lowest ? lowest : maximum;
}

/* A system for up to capacity live particles, with these defaults: a life of one
 * second, a speed of 50 to 100 pixels per second in every direction, size 1, no
 * gravity, no attraction, no bounds, no image. */
long long ZavikBasicRuntime_CreateParticleSystem(long long capacity)
{
    if (capacity < 1 || capacity > ZBRT_MAX_PARTICLE_CAPACITY)
        zbrt_Fail("CreateParticleSystem: invalid capacity %lld (use 1 to %d)", capacity, ZBRT_MAX_PARTICLE_CAPACITY);
    if (zbrtParticleSystemCount == zbrtParticleSystemCapacity)
    {
        long long newCapacity = zbrtParticleSystemCapacity == 0 ? 16 : zbrtParticleSystemCapacity * 2;
        zbrtParticleSystem** grown = (zbrtParticleSystem**)realloc(zbrtParticleSystems, (size_t)newCapacity * sizeof *grown);
        if (grown == NULL)
            zbrt_Fail("out of memory");
        zbrtParticleSystems = grown;
        zbrtParticleSystemCapacity = newCapacity;
    }
    zbrtParticleSystem* system = (zbrtParticleSystem*)calloc(1, sizeof *system);
    zbrtParticle* particles = system != NULL ? (zbrtParticle*)malloc((size_t)capacity * sizeof *particles) : NULL;
    if (particles == NULL)
    {
        free(system);
        zbrt_Fail("out of memory");
    }
    system->particles = particles;
    system->capacity = capacity;
    system->lifeMinimum = system->lifeMaximum = 1.0;
    system->speedMinimum = 50.0;
    system->speedMaximum = 100.0;
    system->directionMinimum = 0.0;
    system->directionMaximum = 360.0;
    system->sizeMinimum = system->sizeMaximum = 1.0;
    system->random = zbrt_NextRandom();
    zbrtParticleSystems[zbrtParticleSystemCount] = system;
    return ++zbrtParticleSystemCount;
}

void ZavikBasicRuntime_FreeParticleSystem(long long system)
{
    if (system == 0)
        return;
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    zbrtParticleSystems[system - 1] = NULL;
    free(entry->particles);
    free(entry);
}

/* The image each particle is drawn with (0: small squares in the draw colour). */
void ZavikBasicRuntime_SetParticleImage(long long system, long long image)
{
    zbrt_GetParticleSystem(system)->image = image;
}

void ZavikBasicRuntime_SetParticleLife(long long system, double minimum, double maximum)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    zbrt_SetParticleRange(minimum, maximum, 0.0, &entry->lifeMinimum, &entry->lifeMaximum);
}

void ZavikBasicRuntime_SetParticleSpeed(long long system, double minimum, double maximum)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    zbrt_SetParticleRange(minimum, maximum, -DBL_MAX, &entry->speedMinimum, &entry->speedMaximum);
}

void ZavikBasicRuntime_SetParticleDirection(long long system, double minimumDegrees, double maximumDegrees)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    zbrt_SetParticleRange(minimumDegrees, maximumDegrees, -DBL_MAX, &entry->directionMinimum, &entry->directionMaximum);
}

/* Acceleration in pixels per second squared; (0, 200) pulls downwards. */
void ZavikBasicRuntime_SetParticleGravity(long long system, double x, double y)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    if (isfinite(x) && isfinite(y))
    {
        entry->gravityX = x;
        entry->gravityY = y;
    }
}

/* Scale of the particle image (or square) from minimumScale to maximumScale. */
void ZavikBasicRuntime_SetParticleSize(long long system, double minimumScale, double maximumScale)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    zbrt_SetParticleRange(minimumScale, maximumScale, 0.0, &entry->sizeMinimum, &entry->sizeMaximum);
}

/* Acceleration in pixels per second squared towards the point of the latest emission;
 * a negative strength pushes particles away from it. */
void ZavikBasicRuntime_SetParticleAttraction(long long system, double strength)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    if (isfinite(strength))
        entry->attraction = strength;
}

/* Keeps the particles inside a rectangle: one that reaches an edge is put back on it
 * and its speed across the edge reversed and multiplied by bounce (0 stops it there, 1
 * keeps its speed). A width or height of 0 or less removes the bounds. */
void ZavikBasicRuntime_SetParticleBounds(long long system, long long x, long long y, long long width, long long height, double bounce)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    entry->bounded = width > 0 && height > 0;
    entry->boundsLeft = (double)x;
    entry->boundsTop = (double)y;
    entry->boundsRight = (double)x + (double)width;
    entry->boundsBottom = (double)y + (double)height;
    entry->bounce = isfinite(bounce) && bounce > 0.0 ? bounce : 0.0;
}

/* Adds count particles at (x, y); those beyond the capacity are not made. */
void ZavikBasicRuntime_EmitParticles(long long system, long long count, long long x, long long y)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    entry->emitterX = (double)x;
    entry->emitterY = (double)y;
    for (long long i = 0; i < count && entry->count < entry->capacity; ++i)
    {
        zbrtParticle* particle = &entry->particles[entry->count++];
        double speed = zbrt_ParticleRandom(entry, entry->speedMinimum, entry->speedMaximum);
        double direction = zbrt_ParticleRandom(entry, entry->directionMinimum, entry->directionMaximum) / ZBRT_DEGREES_PER_RADIAN;
        particle->x = (double)x;
        particle->y = (double)y;
        particle->velocityX = cos(direction) * speed;
        particle->velocityY = sin(direction) * speed;
        particle->age = 0.0;
        particle->life = zbrt_ParticleRandom(entry, entry->lifeMinimum, entry->lifeMaximum);
        particle->scale = zbrt_ParticleRandom(entry, entry->sizeMinimum, entry->sizeMaximum);
    }
}

static void zbrt_BounceParticle(const zbrtParticleSystem* system, zbrtParticle* particle)
{
    if (particle->x < system->boundsLeft)
    {
        particle->x = system->boundsLeft;
        particle->velocityX = fabs(particle->velocityX) * system->bounce;
    }
    else if (particle->x > system->boundsRight)
    {
        particle->x = system->boundsRight;
        particle->velocityX = -fabs(particle->velocityX) * system->bounce;
    }
    if (particle->y < system->boundsTop)
    {
        particle->y = system->boundsTop;
        particle->velocityY = fabs(particle->velocityY) * system->bounce;
    }
    else if (particle->y > system->boundsBottom)
    {
        particle->y = system->boundsBottom;
        particle->velocityY = -fabs(particle->velocityY) * system->bounce;
    }
}

/* Ages and moves the particles by the given time; those past their life are removed. */
void ZavikBasicRuntime_UpdateParticles(long long system, double seconds)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    if (!(seconds > 0.0) || !isfinite(seconds))
        return;
    long long i = 0;
    while (i < entry->count)
    {
        zbrtParticle* particle = &entry->particles[i];
        particle->age += seconds;
        if (particle->age >= particle->life)
        {
            /* Order does not matter: the last particle takes the dead one's place. */
            *particle = entry->particles[--entry->count];
            continue;
        }
        double accelerationX = entry->gravityX;
        double accelerationY = entry->gravityY;
        if (entry->attraction != 0.0)
        {
            double towardsX = entry->emitterX - particle->x;
            double towardsY = entry->emitterY - particle->y;
            double distance = sqrt(towardsX * towardsX + towardsY * towardsY);
            if (distance > 1e-9)
            {
                accelerationX += towardsX / distance * entry->attraction;
                accelerationY += towardsY / distance * entry->attraction;
            }
        }
        /* Exact for a constant acceleration, so the path does not depend on the frame rate. */
        particle->x += (particle->velocityX + 0.5 * accelerationX * seconds) * seconds;
        particle->y += (particle->velocityY + 0.5 * accelerationY * seconds) * seconds;
        particle->velocityX += accelerationX * seconds;
        particle->velocityY += accelerationY * seconds;
        if (entry->bounded)
            zbrt_BounceParticle(entry, particle);
        ++i;
    }
}

/* Draws each particle at its place, through the draw offset and rotation: the particle
 * image as DrawImageEx draws it (its hotspot on the particle, at the particle's scale), or
 * without an image a square centred on the particle, 3 pixels times the scale wide, in the
 * draw colour. A particle fades out over its life. */
void ZavikBasicRuntime_DrawParticles(long long system)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    SDL_Renderer* renderer = entry->image != 0 ? zbrt_GraphicsRequireRenderer("DrawParticles") : zbrt_DrawBeginPrimitive("DrawParticles");
    const zbrtDrawState* state = &zbrtGraphics.draw;
    for (long long i = 0; i < entry->count; ++i)
    {
        const zbrtParticle* particle = &entry->particles[i];
        double left = particle->life > 0.0 ? 1.0 - particle->age / particle->life : 0.0;
        Uint8 fade = (Uint8)lround(255.0 * (left < 0.0 ? 0.0 : left > 1.0 ? 1.0 : left));
        if (entry->image != 0)
        {
            zbrt_DrawImageTinted(entry->image, particle->x, particle->y, 0.0, particle->scale, 255, 255, 255, fade);
            continue;
        }
        double side = 3.0 * particle->scale;
        if (side < 1.0)
            side = 1.0;
        double centreX, centreY;
        zbrt_TransformPoint(particle->x, particle->y, &centreX, &centreY);
        SDL_FRect square = { (float)(centreX - side / 2), (float)(centreY - side / 2), (float)side, (float)side };
        SDL_SetRenderDrawColor(renderer, state->red, state->green, state->blue, (Uint8)(state->alpha * fade / 255));
        SDL_RenderFillRectF(renderer, &square);
    }
}

long long ZavikBasicRuntime_ParticleCount(long long system)
{
    return zbrt_GetParticleSystem(system)->count;
}

void ZavikBasicRuntime_ClearParticles(long long system)
{
    zbrt_GetParticleSystem(system)->count = 0;
}

#ifdef ZAVIKBASIC_RUNTIME_TEST_HOOKS
/* Test access: one particle's position and velocity. */
bool ZavikBasicRuntimeTest_GetParticle(long long system, long long index, double* x, double* y, double* velocityX, double* velocityY)
{
    zbrtParticleSystem* entry = zbrt_GetParticleSystem(system);
    if (index < 0 || index >= entry->count)
        return false;
    const zbrtParticle* particle = &entry->particles[index];
    *x = particle->x;
    *y = particle->y;
    *velocityX = particle->velocityX;
    *velocityY = particle->velocityY;
    return true;
}
#endif
