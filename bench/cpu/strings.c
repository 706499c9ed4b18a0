/* Hand-written counterpart of strings.zb. */
#include "ZavikBasicRuntime.h"

int main(void)
{
    ZavikBasicRuntime_Initialize();
    long long total = 0;
    for (long long round = 1; round <= 20000; ++round)
    {
        /* Each round builds 20 numbers i * round, each followed by a comma, by repeated
           concatenation; round 1 gives 1,2,...,20, with 51 characters. */
        const char* line = "";
        for (long long i = 1; i <= 20; ++i)
            line = ZavikBasicRuntime_Concat(ZavikBasicRuntime_Concat(line, ZavikBasicRuntime_Str((double)(i * round))), ",");
        total += ZavikBasicRuntime_StringLen(line);
    }
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Str((double)total));
    ZavikBasicRuntime_Finalize();
    return 0;
}
