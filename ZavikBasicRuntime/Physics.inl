/* 2D physics on Chipmunk2D.
 *
 * Units are the screen's: positions in pixels with y growing downwards, velocities in
 * pixels per second, gravity in pixels per second squared, rotations in degrees
 * (clockwise on the screen) and angular velocities in degrees per second. A body's
 * position is the centre of its box or circle. Every body has one shape; its mass grows
 * with its area.
 *
 * Worlds and bodies are handles counted from 1 (0 names nothing); a freed handle is never
 * given out again. Each UpdatePhysics records the pairs of bodies that touched during
 * that update; the collision queries read that record. */

#include <chipmunk/chipmunk.h>

enum
{
    /* UpdatePhysics advances in steps of at most 1/120 s, so that fast bodies do not pass
     * through thin ones and stacks stay stable whatever the frame rate. */
    ZBRT_PHYSICS_STEPS_PER_SECOND = 120,
    /* A single update simulates at most this many seconds (a stalled program does not
     * make the next update take forever). */
    ZBRT_PHYSICS_MAX_SECONDS_PER_UPDATE = 10
};

#ifndef ZBRT_DEGREES_PER_RADIAN
#define ZBRT_DEGREES_PER_RADIAN (180.0 / 3.14159265358979323846)
#endif
#define ZBRT_PHYSICS_DENSITY 1.0
#define ZBRT_PHYSICS_DEFAULT_FRICTION 0.5

typedef enum zbrtBodyShape
{
    ZBRT_BODY_BOX,
    ZBRT_BODY_CIRCLE
} zbrtBodyShape;

typedef struct zbrtPhysicsBody
{
    cpBody* body;
    cpShape* shape;
    long long world;
    zbrtBodyShape kind;
    double width;
    double height;
    double radius;
    bool rotationLocked;
    /* The other bodies touched in the last update, in the order they were met. */
    long long* others;
    long long otherCount;
    long long otherCapacity;
} zbrtPhysicsBody;

typedef struct zbrtCollisionPair
{
    long long bodyA;
    long long bodyB;
} zbrtCollisionPair;

typedef struct zbrtPhysicsWorld
{
    cpSpace* space;
    /* The last update's touching pairs, bodyA < bodyB, in the order they were met. */
    zbrtCollisionPair* pairs;
    long long pairCount;
    long long pairCapacity;
    /* Open-addressing set over the pairs of the current update (keys bodyA, bodyB;
     * 0 marks an empty slot). */
    zbrtCollisionPair* pairSet;
    long long pairSetCapacity;
} zbrtPhysicsWorld;

static zbrtPhysicsWorld** zbrtWorlds;
static long long zbrtWorldCount;
static long long zbrtWorldCapacity;
static zbrtPhysicsBody** zbrtBodies;
static long long zbrtBodyCount;
static long long zbrtBodyCapacity;

/* Grows a handle table to hold one more entry; gives false when memory runs out. */
static bool zbrt_GrowHandleTable(void*** table, long long count, long long* capacity)
{
    if (count < *capacity)
        return true;
    long long newCapacity = *capacity == 0 ? 16 : *capacity * 2;
    void** grown = (void**)realloc(*table, (size_t)newCapacity * sizeof *grown);
    if (grown == NULL)
        return false;
    *table = grown;
    *capacity = newCapacity;
    return true;
}

static zbrtPhysicsWorld* zbrt_GetWorld(long long world)
{
    if (world < 1 || world > zbrtWorldCount || zbrtWorlds[world - 1] == NULL)
        zbrt_Fail("invalid physics world reference %lld", world);
    return zbrtWorlds[world - 1];
}

static zbrtPhysicsBody* zbrt_GetBody(long long body)
{
    if (body < 1 || body > zbrtBodyCount || zbrtBodies[body - 1] == NULL)
        zbrt_Fail("invalid physics body reference %lld", body);
    return zbrtBodies[body - 1];
}

static long long zbrt_BodyHandle(const cpBody* body)
{
    return (long long)(intptr_t)cpBodyGetUserData(body);
}

static bool zbrt_IsFiniteVector(double x, double y)
{
    return isfinite(x) && isfinite(y);
}

/* ---- Collision record ------------------------------------------------------------------ */

static bool zbrt_AddOther(zbrtPhysicsBody* body, long long other)
{
    if (body->otherCount == body->otherCapacity)
    {
        long long capacity = body->otherCapacity == 0 ? 4 : body->otherCapacity * 2;
        long long* grown = (long long*)realloc(body->others, (size_t)capacity * sizeof *grown);
        if (grown == NULL)
            return false;
        body->others = grown;
        body->otherCapacity = capacity;
    }
    body->others[body->otherCount++] = other;
    return true;
}

static size_t zbrt_PairSlot(long long bodyA, long long bodyB, long long capacity)
{
    uint64_t key = (uint64_t)bodyA * 0x9E3779B97F4A7C15ull ^ ((uint64_t)bodyB + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    key ^= key >> 29;
    return (size_t)(key & (uint64_t)(capacity - 1));
}

static bool zbrt_GrowPairSet(zbrtPhysicsWorld* world)
{
    long long capacity = world->pairSetCapacity == 0 ? 64 : world->pairSetCapacity * 2;
    zbrtCollisionPair* set = (zbrtCollisionPair*)calloc((size_t)capacity, sizeof *set);
    if (set == NULL)
        return false;
    for (long long i = 0; i < world->pairCount; ++i)
    {
        size_t slot = zbrt_PairSlot(world->pairs[i].bodyA, world->pairs[i].bodyB, capacity);
        while (set[slot].bodyA != 0)
            slot = (slot + 1) & (size_t)(capacity - 1);
        set[slot] = world->pairs[i];
    }
    free(world->pairSet);
    world->pairSet = set;
    world->pairSetCapacity = capacity;
    return true;
}

static void zbrt_RecordCollision(zbrtPhysicsWorld* world, long long bodyA, long long bodyB)
{
    if (bodyA > bodyB)
    {
        long long swap = bodyA;
        bodyA = bodyB;
        bodyB = swap;
    }
    /* Keep the set at most half full. */
    if ((world->pairCount + 1) * 2 > world->pairSetCapacity && !zbrt_GrowPairSet(world))
        return;
    size_t slot = zbrt_PairSlot(bodyA, bodyB, world->pairSetCapacity);
    while (world->pairSet[slot].bodyA != 0)
    {
        if (world->pairSet[slot].bodyA == bodyA && world->pairSet[slot].bodyB == bodyB)
            return;
        slot = (slot + 1) & (size_t)(world->pairSetCapacity - 1);
    }
    if (world->pairCount == world->pairCapacity)
    {
        long long capacity = world->pairCapacity == 0 ? 16 : world->pairCapacity * 2;
        zbrtCollisionPair* grown = (zbrtCollisionPair*)realloc(world->pairs, (size_t)capacity * sizeof *grown);
        if (grown == NULL)
            return;
        world->pairs = grown;
        world->pairCapacity = capacity;
    }
    world->pairSet[slot].bodyA = bodyA;
    world->pairSet[slot].bodyB = bodyB;
    world->pairs[world->pairCount].bodyA = bodyA;
    world->pairs[world->pairCount].bodyB = bodyB;
    ++world->pairCount;
    zbrt_AddOther(zbrtBodies[bodyA - 1], bodyB);
    zbrt_AddOther(zbrtBodies[bodyB - 1], bodyA);
}

static void zbrt_ClearCollisions(zbrtPhysicsWorld* world)
{
    for (long long i = 0; i < world->pairCount; ++i)
    {
        zbrtPhysicsBody* bodyA = zbrtBodies[world->pairs[i].bodyA - 1];
        zbrtPhysicsBody* bodyB = zbrtBodies[world->pairs[i].bodyB - 1];
        if (bodyA != NULL)
            bodyA->otherCount = 0;
        if (bodyB != NULL)
            bodyB->otherCount = 0;
    }
    world->pairCount = 0;
    if (world->pairSet != NULL)
        memset(world->pairSet, 0, (size_t)world->pairSetCapacity * sizeof *world->pairSet);
}

/* Bounciness takes the larger of the two bodies' values, so that a bouncy ball bounces
 * off any floor; friction their geometric mean, so that ice stays slippery. */
static cpBool zbrt_PreSolve(cpArbiter* arbiter, cpSpace* space, cpDataPointer userData)
{
    (void)space;
    (void)userData;
    CP_ARBITER_GET_SHAPES(arbiter, shapeA, shapeB);
    cpFloat restitutionA = cpShapeGetElasticity(shapeA);
    cpFloat restitutionB = cpShapeGetElasticity(shapeB);
    cpArbiterSetRestitution(arbiter, restitutionA > restitutionB ? restitutionA : restitutionB);
    cpArbiterSetFriction(arbiter, sqrt(cpShapeGetFriction(shapeA) * cpShapeGetFriction(shapeB)));
    return cpTrue;
}

static void zbrt_PostSolve(cpArbiter* arbiter, cpSpace* space, cpDataPointer userData)
{
    (void)space;
    CP_ARBITER_GET_BODIES(arbiter, bodyA, bodyB);
    zbrt_RecordCollision((zbrtPhysicsWorld*)userData, zbrt_BodyHandle(bodyA), zbrt_BodyHandle(bodyB));
}

/* ---- Worlds ------------------------------------------------------------------------------ */

/* A library built with its checks on greets standard output when it makes its first
 * space; that line must not reach the program's output, so it goes to /dev/null. */
static cpSpace* zbrt_NewSpace(void)
{
    static bool greeted;
    if (greeted)
        return cpSpaceNew();
    greeted = true;
    fflush(stdout);
    int savedOutput = dup(STDOUT_FILENO);
    int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    bool redirected = savedOutput >= 0 && sink >= 0 && dup2(sink, STDOUT_FILENO) >= 0;
    cpSpace* space = cpSpaceNew();
    if (redirected)
    {
        fflush(stdout);
        dup2(savedOutput, STDOUT_FILENO);
    }
    if (sink >= 0)
        close(sink);
    if (savedOutput >= 0)
        close(savedOutput);
    return space;
}

long long ZavikBasicRuntime_CreatePhysicsWorld(double gravityX, double gravityY)
{
    if (!zbrt_GrowHandleTable((void***)&zbrtWorlds, zbrtWorldCount, &zbrtWorldCapacity))
        zbrt_Fail("out of memory");
    zbrtPhysicsWorld* world = (zbrtPhysicsWorld*)calloc(1, sizeof *world);
    cpSpace* space = world != NULL ? zbrt_NewSpace() : NULL;
    if (space == NULL)
    {
        free(world);
        zbrt_Fail("out of memory");
    }
    world->space = space;
    if (zbrt_IsFiniteVector(gravityX, gravityY))
        cpSpaceSetGravity(space, cpv(gravityX, gravityY));
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->preSolveFunc = zbrt_PreSolve;
    handler->postSolveFunc = zbrt_PostSolve;
    handler->userData = world;
    zbrtWorlds[zbrtWorldCount] = world;
    return ++zbrtWorldCount;
}

static void zbrt_DestroyBody(long long handle)
{
    zbrtPhysicsBody* body = zbrtBodies[handle - 1];
    zbrtBodies[handle - 1] = NULL;
    cpSpace* space = cpBodyGetSpace(body->body);
    if (space != NULL)
    {
        cpSpaceRemoveShape(space, body->shape);
        cpSpaceRemoveBody(space, body->body);
    }
    cpShapeFree(body->shape);
    cpBodyFree(body->body);
    free(body->others);
    free(body);
}

/* Frees the world with all its bodies. */
void ZavikBasicRuntime_FreePhysicsWorld(long long world)
{
    if (world == 0)
        return;
    zbrtPhysicsWorld* entry = zbrt_GetWorld(world);
    for (long long i = 0; i < zbrtBodyCount; ++i)
    {
        if (zbrtBodies[i] != NULL && zbrtBodies[i]->world == world)
            zbrt_DestroyBody(i + 1);
    }
    zbrtWorlds[world - 1] = NULL;
    cpSpaceFree(entry->space);
    free(entry->pairs);
    free(entry->pairSet);
    free(entry);
}

void ZavikBasicRuntime_SetPhysicsGravity(long long world, double x, double y)
{
    zbrtPhysicsWorld* entry = zbrt_GetWorld(world);
    if (zbrt_IsFiniteVector(x, y))
        cpSpaceSetGravity(entry->space, cpv(x, y));
}

/* Advances the world by the given time and records which bodies touched meanwhile. */
void ZavikBasicRuntime_UpdatePhysics(long long world, double seconds)
{
    zbrtPhysicsWorld* entry = zbrt_GetWorld(world);
    zbrt_ClearCollisions(entry);
    if (!(seconds > 0.0))
        return;
    if (seconds > ZBRT_PHYSICS_MAX_SECONDS_PER_UPDATE)
        seconds = ZBRT_PHYSICS_MAX_SECONDS_PER_UPDATE;
    long long steps = (long long)ceil(seconds * ZBRT_PHYSICS_STEPS_PER_SECOND - 1e-9);
    if (steps < 1)
        steps = 1;
    double step = seconds / (double)steps;
    for (long long i = 0; i < steps; ++i)
        cpSpaceStep(entry->space, step);
}

/* ---- Bodies ------------------------------------------------------------------------------ */

static long long zbrt_AddBody(long long world, zbrtPhysicsWorld* entry, zbrtBodyShape kind, double x, double y,
    double width, double height, double radius, bool isStatic)
{
    if (!zbrt_GrowHandleTable((void***)&zbrtBodies, zbrtBodyCount, &zbrtBodyCapacity))
        zbrt_Fail("out of memory");
    zbrtPhysicsBody* body = (zbrtPhysicsBody*)calloc(1, sizeof *body);
    if (body == NULL)
        zbrt_Fail("out of memory");
    body->world = world;
    body->kind = kind;
    body->width = width;
    body->height = height;
    body->radius = radius;
    body->body = isStatic ? cpBodyNewStatic() : cpBodyNew(0.0, 0.0);
    cpBodySetPosition(body->body, cpv(x, y));
    long long handle = zbrtBodyCount + 1;
    cpBodySetUserData(body->body, (cpDataPointer)(intptr_t)handle);
    cpSpaceAddBody(entry->space, body->body);
    body->shape = kind == ZBRT_BODY_BOX ? cpBoxShapeNew(body->body, width, height, 0.0)
                                        : cpCircleShapeNew(body->body, radius, cpvzero);
    cpShapeSetFriction(body->shape, ZBRT_PHYSICS_DEFAULT_FRICTION);
    cpShapeSetElasticity(body->shape, 0.0);
    /* The body's mass and moment follow from its shape's density. */
    cpShapeSetDensity(body->shape, ZBRT_PHYSICS_DENSITY);
    cpSpaceAddShape(entry->space, body->shape);
    zbrtBodies[zbrtBodyCount++] = body;
    return handle;
}

/* A box of the given size centred on (x, y). */
long long ZavikBasicRuntime_CreatePhysicsBox(long long world, long long x, long long y, long long width, long long height, bool isStatic)
{
    zbrtPhysicsWorld* entry = zbrt_GetWorld(world);
    if (width <= 0 || height <= 0)
        zbrt_Fail("CreatePhysicsBox: invalid box size %lld x %lld (each side must be 1 or more)", width, height);
    return zbrt_AddBody(world, entry, ZBRT_BODY_BOX, (double)x, (double)y, (double)width, (double)height, 0.0, isStatic);
}

/* A circle of the given radius centred on (x, y). */
long long ZavikBasicRuntime_CreatePhysicsCircle(long long world, long long x, long long y, long long radius, bool isStatic)
{
    zbrtPhysicsWorld* entry = zbrt_GetWorld(world);
    if (radius <= 0)
        zbrt_Fail("CreatePhysicsCircle: invalid radius %lld (use 1 or more)", radius);
    return zbrt_AddBody(world, entry, ZBRT_BODY_CIRCLE, (double)x, (double)y, 0.0, 0.0, (double)radius, isStatic);
}

void ZavikBasicRuntime_FreePhysicsBody(long long body)
{
    if (body == 0)
        return;
    zbrt_GetBody(body);
    zbrt_DestroyBody(body);
}

/* Static bodies are indexed once; moving one by hand must tell the space. */
static void zbrt_BodyMoved(zbrtPhysicsBody* body)
{
    cpSpace* space = cpBodyGetSpace(body->body);
    if (space != NULL && cpBodyGetType(body->body) == CP_BODY_TYPE_STATIC)
        cpSpaceReindexShapesForBody(space, body->body);
    cpBodyActivate(body->body);
}

void ZavikBasicRuntime_SetBodyPosition(long long body, long long x, long long y)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    cpBodySetPosition(entry->body, cpv((double)x, (double)y));
    zbrt_BodyMoved(entry);
}

void ZavikBasicRuntime_SetBodyVelocity(long long body, double x, double y)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    if (zbrt_IsFiniteVector(x, y) && cpBodyGetType(entry->body) == CP_BODY_TYPE_DYNAMIC)
    {
        cpBodySetVelocity(entry->body, cpv(x, y));
        cpBodyActivate(entry->body);
    }
}

void ZavikBasicRuntime_SetBodyRotation(long long body, double rotation)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    if (!isfinite(rotation))
        return;
    cpBodySetAngle(entry->body, fmod(rotation, 360.0) / ZBRT_DEGREES_PER_RADIAN);
    zbrt_BodyMoved(entry);
}

void ZavikBasicRuntime_SetBodyAngularVelocity(long long body, double angularVelocity)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    if (isfinite(angularVelocity) && !entry->rotationLocked && cpBodyGetType(entry->body) == CP_BODY_TYPE_DYNAMIC)
    {
        cpBodySetAngularVelocity(entry->body, angularVelocity / ZBRT_DEGREES_PER_RADIAN);
        cpBodyActivate(entry->body);
    }
}

/* The moment of inertia that the body's shape gives it, or infinity while its rotation
 * is locked (no torque can turn it then). */
static void zbrt_ApplyRotationLock(zbrtPhysicsBody* entry)
{
    if (cpBodyGetType(entry->body) != CP_BODY_TYPE_DYNAMIC)
        return;
    if (entry->rotationLocked)
    {
        cpBodySetMoment(entry->body, INFINITY);
        cpBodySetAngularVelocity(entry->body, 0.0);
        return;
    }
    cpFloat mass = cpBodyGetMass(entry->body);
    cpBodySetMoment(entry->body, entry->kind == ZBRT_BODY_BOX ? cpMomentForBox(mass, entry->width, entry->height)
                                                              : cpMomentForCircle(mass, 0.0, entry->radius, cpvzero));
}

void ZavikBasicRuntime_SetBodyRotationLocked(long long body, bool locked)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    entry->rotationLocked = locked;
    zbrt_ApplyRotationLock(entry);
}

/* A static body never moves by itself; making it dynamic again gives it back its mass. */
void ZavikBasicRuntime_SetBodyStatic(long long body, bool isStatic)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    cpBodyType type = isStatic ? CP_BODY_TYPE_STATIC : CP_BODY_TYPE_DYNAMIC;
    if (cpBodyGetType(entry->body) == type)
        return;
    if (isStatic)
    {
        cpBodySetVelocity(entry->body, cpvzero);
        cpBodySetAngularVelocity(entry->body, 0.0);
    }
    cpBodySetType(entry->body, type);
    zbrt_ApplyRotationLock(entry);
    cpBodyActivate(entry->body);
}

/* Two bodies touch only when each one's category flags share a bit with the other's
 * mask flags. Every body starts in every category with a mask of every category. */
void ZavikBasicRuntime_SetBodyCollisionFilter(long long body, long long categoryFlags, long long maskFlags)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    cpShapeSetFilter(entry->shape, cpShapeFilterNew(CP_NO_GROUP, (cpBitmask)categoryFlags, (cpBitmask)maskFlags));
}

/* 0 no bounce to 1 a perfect bounce. */
void ZavikBasicRuntime_SetBodyRestitution(long long body, double restitution)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    if (isfinite(restitution))
        cpShapeSetElasticity(entry->shape, restitution < 0.0 ? 0.0 : restitution);
}

/* 0 frictionless; the default is 0.5. */
void ZavikBasicRuntime_SetBodyFriction(long long body, double friction)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    if (isfinite(friction))
        cpShapeSetFriction(entry->shape, friction < 0.0 ? 0.0 : friction);
}

/* ---- Body state ------------------------------------------------------------------------ */

static long long zbrt_RoundCoordinate(double value)
{
    if (isnan(value))
        return 0;
    if (value >= 9.2e18)
        return LLONG_MAX;
    if (value <= -9.2e18)
        return LLONG_MIN;
    return (long long)floor(value + 0.5);
}

long long ZavikBasicRuntime_BodyX(long long body)
{
    return zbrt_RoundCoordinate(cpBodyGetPosition(zbrt_GetBody(body)->body).x);
}

long long ZavikBasicRuntime_BodyY(long long body)
{
    return zbrt_RoundCoordinate(cpBodyGetPosition(zbrt_GetBody(body)->body).y);
}

double ZavikBasicRuntime_BodyVelocityX(long long body)
{
    return cpBodyGetVelocity(zbrt_GetBody(body)->body).x;
}

double ZavikBasicRuntime_BodyVelocityY(long long body)
{
    return cpBodyGetVelocity(zbrt_GetBody(body)->body).y;
}

/* Degrees, as the body has turned since it was made: not wrapped to one turn. */
double ZavikBasicRuntime_BodyRotation(long long body)
{
    return cpBodyGetAngle(zbrt_GetBody(body)->body) * ZBRT_DEGREES_PER_RADIAN;
}

double ZavikBasicRuntime_BodyAngularVelocity(long long body)
{
    return cpBodyGetAngularVelocity(zbrt_GetBody(body)->body) * ZBRT_DEGREES_PER_RADIAN;
}

/* ---- Collision queries (about the last UpdatePhysics of the body's world) ------------- */

bool ZavikBasicRuntime_BodyIsColliding(long long body)
{
    return zbrt_GetBody(body)->otherCount > 0;
}

long long ZavikBasicRuntime_BodyCollisionCount(long long body)
{
    return zbrt_GetBody(body)->otherCount;
}

/* The index-th body (from 0) that the body touched. */
long long ZavikBasicRuntime_BodyCollisionOther(long long body, long long index)
{
    zbrtPhysicsBody* entry = zbrt_GetBody(body);
    if (index < 0 || index >= entry->otherCount)
        zbrt_Fail("BodyCollisionOther: index %lld is out of range (body %lld touched %lld other bod%s)", index, body,
            entry->otherCount, entry->otherCount == 1 ? "y" : "ies");
    return entry->others[index];
}

long long ZavikBasicRuntime_PhysicsCollisionCount(long long world)
{
    return zbrt_GetWorld(world)->pairCount;
}

static const zbrtCollisionPair* zbrt_GetCollision(long long world, long long index, const char* operation)
{
    zbrtPhysicsWorld* entry = zbrt_GetWorld(world);
    if (index < 0 || index >= entry->pairCount)
        zbrt_Fail("%s: index %lld is out of range (world %lld had %lld collision%s)", operation, index, world,
            entry->pairCount, entry->pairCount == 1 ? "" : "s");
    return &entry->pairs[index];
}

/* The pair's body with the lower handle. */
long long ZavikBasicRuntime_PhysicsCollisionBodyA(long long world, long long index)
{
    return zbrt_GetCollision(world, index, "PhysicsCollisionBodyA")->bodyA;
}

/* The pair's body with the higher handle. */
long long ZavikBasicRuntime_PhysicsCollisionBodyB(long long world, long long index)
{
    return zbrt_GetCollision(world, index, "PhysicsCollisionBodyB")->bodyB;
}
