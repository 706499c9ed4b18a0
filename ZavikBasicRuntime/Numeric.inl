/* Numeric helpers and interpolation. */

double ZavikBasicRuntime_Min(double left, double right)
{
    return fmin(left, right);
}

double ZavikBasicRuntime_Max(double left, double right)
{
    return fmax(left, right);
}

double ZavikBasicRuntime_Lerp(double startValue, double endValue, double amount)
{
    return startValue + (endValue - startValue) * amount;
}

/* Angles in degrees, the way the other APIs measure rotation: moves from startValue
 * towards endValue along the shorter way round the circle. */
double ZavikBasicRuntime_Slerp(double startValue, double endValue, double amount)
{
    double difference = fmod(endValue - startValue, 360.0);
    if (difference > 180.0)
        difference -= 360.0;
    else if (difference < -180.0)
        difference += 360.0;
    return startValue + difference * amount;
}

/* The slow half of ZavikBasicRuntime_ToInteger (in the header): NaN and values beyond the
 * Integer range. */
long long ZavikBasicRuntime_ClampToInteger(double value)
{
    if (isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return LLONG_MAX;
    if (value <= -9223372036854775808.0)
        return LLONG_MIN;
    return (long long)value;
}

static long long zbrt_ToInteger(double value)
{
    return ZavikBasicRuntime_ToInteger(value);
}

/* The failing half of ZavikBasicRuntime_DivideInteger and _ModInteger (in the header). */
long long ZavikBasicRuntime_FailIntegerDivision(long long left, long long right, const char* fileName, int lineNumber, int columnNumber)
{
    if (right == 0)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "integer division by zero");
    if (right == -1 && left == LLONG_MIN)
        zbrt_FailAt(fileName, lineNumber, columnNumber, "integer overflow");
    return 0;
}

long long ZavikBasicRuntime_Floor(double value)
{
    return zbrt_ToInteger(floor(value));
}

long long ZavikBasicRuntime_Ceil(double value)
{
    return zbrt_ToInteger(ceil(value));
}

long long ZavikBasicRuntime_Round(double value)
{
    /* Halves go away from zero: Round(2.5) is 3, Round(-2.5) is -3. */
    return zbrt_ToInteger(round(value));
}

double ZavikBasicRuntime_Sqrt(double value)
{
    return sqrt(value);
}

double ZavikBasicRuntime_Pow(double baseValue, double exponent)
{
    return pow(baseValue, exponent);
}
