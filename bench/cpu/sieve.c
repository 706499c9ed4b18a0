/* Hand-written counterpart of sieve.zb. */
#include "ZavikBasicRuntime.h"

enum { Limit = 2000000 };

int main(void)
{
    ZavikBasicRuntime_Initialize();
    /* One flag per number below Limit, reused by all 10 passes. */
    long long* composite = (long long*)ZavikBasicRuntime_AllocateObject(Limit * sizeof(long long));
    long long count = 0;
    for (int pass = 1; pass <= 10; ++pass)
    {
        /* Each pass clears the flags first, so every pass does the same work and count ends as the
           last pass's. */
        for (long long i = 0; i < Limit; ++i)
            composite[i] = 0;
        count = 0;
        for (long long i = 2; i < Limit; ++i)
        {
            if (composite[i] == 0)
            {
                ++count;
                /* Crossing out starts at i * i, because smaller multiples were already crossed by
                   smaller primes. */
                for (long long j = i * i; j < Limit; j += i)
                    composite[j] = 1;
            }
        }
    }
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Str((double)count));
    ZavikBasicRuntime_Finalize();
    return 0;
}
