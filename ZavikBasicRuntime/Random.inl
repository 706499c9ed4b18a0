/* Random numbers: xoshiro256** seeded through splitmix64, so one seed always gives the
 * same sequence (SeedRnd), on every machine. */

typedef struct zbrtRandomState
{
    uint64_t words[4];
    long long seed;
    bool seeded;
} zbrtRandomState;

static zbrtRandomState zbrtRandom;

static uint64_t zbrt_SplitMix64(uint64_t* state)
{
    uint64_t value = (*state += 0x9E3779B97F4A7C15ull);
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

static void zbrt_SeedRandom(long long seed)
{
    uint64_t state = (uint64_t)seed;
    for (int i = 0; i < 4; ++i)
        zbrtRandom.words[i] = zbrt_SplitMix64(&state);
    zbrtRandom.seed = seed;
    zbrtRandom.seeded = true;
}

/* Each run starts with a different sequence; RndSeed tells which, so it can be replayed. */
static void zbrt_SeedRandomFromClock(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = (uint64_t)now.tv_sec * 1000000007ull ^ (uint64_t)now.tv_nsec ^ ((uint64_t)getpid() << 32);
    /* Keep seeds positive and below 2^53 so that they survive a trip through a Double. */
    zbrt_SeedRandom((long long)(zbrt_SplitMix64(&mix) & ((1ull << 53) - 1)));
}

static uint64_t zbrt_NextRandom(void)
{
    if (!zbrtRandom.seeded)
        zbrt_SeedRandomFromClock();
    uint64_t* s = zbrtRandom.words;
    uint64_t result = s[1] * 5;
    result = ((result << 7) | (result >> 57)) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = (s[3] << 45) | (s[3] >> 19);
    return result;
}

float ZavikBasicRuntime_RndFloat(void)
{
    /* 24 random bits: exactly representable, always below 1. */
    return (float)(zbrt_NextRandom() >> 40) * 0x1.0p-24f;
}

double ZavikBasicRuntime_RndDouble(void)
{
    return (double)(zbrt_NextRandom() >> 11) * 0x1.0p-53;
}

/* A value from minValue up to but not including maxValue (Rnd() is 0 to 1, Rnd(m) 0 to m). */
double ZavikBasicRuntime_Rnd(double minValue, double maxValue)
{
    if (minValue == maxValue)
        return minValue;
    double value = minValue + (maxValue - minValue) * ZavikBasicRuntime_RndDouble();
    if (value == maxValue)
        value = nextafter(maxValue, minValue);
    return value;
}

/* A whole number from minValue to maxValue, both included (Rand(m) is 1 to m); the bounds
 * may come in either order. */
long long ZavikBasicRuntime_Rand(long long minValue, long long maxValue)
{
    if (minValue > maxValue)
    {
        long long swap = minValue;
        minValue = maxValue;
        maxValue = swap;
    }
    uint64_t span = (uint64_t)maxValue - (uint64_t)minValue; /* count - 1 */
    uint64_t value;
    if (span == UINT64_MAX)
    {
        value = zbrt_NextRandom();
    }
    else
    {
        /* Rejection keeps every value equally likely. */
        uint64_t count = span + 1;
        uint64_t limit = UINT64_MAX - (UINT64_MAX % count + 1) % count;
        do
            value = zbrt_NextRandom();
        while (value > limit);
        value %= count;
    }
    return (long long)((uint64_t)minValue + value);
}

void ZavikBasicRuntime_SeedRnd(long long seed)
{
    zbrt_SeedRandom(seed);
}

long long ZavikBasicRuntime_RndSeed(void)
{
    if (!zbrtRandom.seeded)
        zbrt_SeedRandomFromClock();
    return zbrtRandom.seed;
}
