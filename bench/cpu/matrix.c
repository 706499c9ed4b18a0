/* Hand-written counterpart of matrix.zb. */
#include "ZavikBasicRuntime.h"

enum { Size = 300 };

int main(void)
{
    ZavikBasicRuntime_Initialize();
    /* Three Size x Size row-major matrices from the runtime allocator; element (i, j) is at i *
       Size + j. */
    double* a = (double*)ZavikBasicRuntime_AllocateObject(Size * Size * sizeof(double));
    double* b = (double*)ZavikBasicRuntime_AllocateObject(Size * Size * sizeof(double));
    double* c = (double*)ZavikBasicRuntime_AllocateObject(Size * Size * sizeof(double));
    for (long long i = 0; i < Size; ++i)
        for (long long j = 0; j < Size; ++j)
        {
            /* With a[i][j] = i + j and b[i][j] = i - j, the product is deterministic. */
            a[i * Size + j] = (double)(i + j);
            b[i * Size + j] = (double)(i - j);
        }
    for (long long i = 0; i < Size; ++i)
        for (long long j = 0; j < Size; ++j)
        {
            double sum = 0;
            /* Naive triple loop: b is read down a column with stride Size. */
            for (long long k = 0; k < Size; ++k)
                sum += a[i * Size + k] * b[k * Size + j];
            c[i * Size + j] = sum;
        }
    /* Only c[299][299] is printed, as the run's check value. */
    ZavikBasicRuntime_DebugPrint(ZavikBasicRuntime_Str(c[(Size - 1) * Size + Size - 1]));
    ZavikBasicRuntime_Finalize();
    return 0;
}
