/* Hand-written counterpart of fib.zb. */
#include "ZavikBasicRuntime.h"

/* Naive doubly recursive Fibonacci: Fib(35) makes about thirty million calls, which is the
   measured load. */
static long long Fib(long long n)
{
    if (n < 2)
        return n;
    return Fib(n - 1) + Fib(n - 2);
}

int main(void)
{
    ZavikBasicRuntime_Initialize();
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Str((double)Fib(35)));
    ZavikBasicRuntime_Finalize();
    return 0;
}
