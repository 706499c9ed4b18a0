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

/* Whole numbers out of doubles: NaN gives 0, values beyond the Integer range its ends. */
static long long zbrt_ToInteger(double value)
{
    if (isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return LLONG_MAX;
    if (value <= -9223372036854775808.0)
        return LLONG_MIN;
    return (long long)value;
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
