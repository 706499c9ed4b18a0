/* Strings: UTF-8 text, counted in characters (Unicode code points) and with positions
 * that start at 1. A byte that does not begin a valid UTF-8 sequence counts as one
 * character. Results are new strings or parts of the arguments; none is ever modified. */

/* Decodes the character at text; gives its length in bytes (0 at the end of the text). */
static size_t zbrt_DecodeCharacter(const char* text, uint32_t* codePoint)
{
    const unsigned char* s = (const unsigned char*)text;
    unsigned char lead = s[0];
    if (lead == 0)
    {
        *codePoint = 0;
        return 0;
    }
    if (lead < 0x80)
    {
        *codePoint = lead;
        return 1;
    }
    size_t length;
    uint32_t value;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    }
    else
    {
        *codePoint = lead;
        return 1;
    }
    for (size_t i = 1; i < length; ++i)
    {
        if ((s[i] & 0xC0) != 0x80)
        {
            *codePoint = lead;
            return 1;
        }
        value = (value << 6) | (s[i] & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    {
        *codePoint = lead;
        return 1;
    }
    *codePoint = value;
    return length;
}

static size_t zbrt_EncodeCharacter(uint32_t codePoint, char* out)
{
    if (codePoint < 0x80)
    {
        out[0] = (char)codePoint;
        return 1;
    }
    if (codePoint < 0x800)
    {
        out[0] = (char)(0xC0 | (codePoint >> 6));
        out[1] = (char)(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000)
    {
        out[0] = (char)(0xE0 | (codePoint >> 12));
        out[1] = (char)(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = (char)(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (codePoint >> 18));
    out[1] = (char)(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = (char)(0x80 | (codePoint & 0x3F));
    return 4;
}

static long long zbrt_CharacterCount(const char* text)
{
    long long count = 0;
    uint32_t codePoint;
    size_t length;
    while ((length = zbrt_DecodeCharacter(text, &codePoint)) != 0)
    {
        text += length;
        ++count;
    }
    return count;
}

/* Byte offset of the character with the 0-based index; the text's length when the text
 * is shorter. */
static size_t zbrt_CharacterOffset(const char* text, long long index)
{
    const char* cursor = text;
    uint32_t codePoint;
    size_t length;
    while (index > 0 && (length = zbrt_DecodeCharacter(cursor, &codePoint)) != 0)
    {
        cursor += length;
        --index;
    }
    return (size_t)(cursor - text);
}

/* 1-based character position of a byte offset. */
static long long zbrt_PositionOfOffset(const char* text, size_t offset)
{
    long long position = 1;
    size_t done = 0;
    uint32_t codePoint;
    while (done < offset)
    {
        size_t length = zbrt_DecodeCharacter(text + done, &codePoint);
        if (length == 0)
            break;
        done += length;
        ++position;
    }
    return position;
}

/* ---- Case mapping: Unicode simple mappings, independent of the user's language ---- */

static locale_t zbrtCaseLocale;
static bool zbrtCaseLocaleTried;

static locale_t zbrt_CaseLocale(void)
{
    if (!zbrtCaseLocaleTried)
    {
        zbrtCaseLocaleTried = true;
        zbrtCaseLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    }
    return zbrtCaseLocale;
}

static uint32_t zbrt_MapCase(uint32_t codePoint, bool upper)
{
    if (codePoint < 0x80)
    {
        if (upper && codePoint >= 'a' && codePoint <= 'z')
            return codePoint - 32;
        if (!upper && codePoint >= 'A' && codePoint <= 'Z')
            return codePoint + 32;
        return codePoint;
    }
    locale_t locale = zbrt_CaseLocale();
    if (locale == (locale_t)0)
        return codePoint;
    wint_t mapped = upper ? towupper_l((wint_t)codePoint, locale) : towlower_l((wint_t)codePoint, locale);
    return (uint32_t)mapped;
}

static const char* zbrt_ConvertCase(const char* text, bool upper)
{
    text = zbrt_Text(text);
    size_t size = strlen(text);
    /* A mapping can lengthen a character; four bytes each is always enough. */
    char* result = (char*)zbrt_AllocateData(size * 4 + 1);
    size_t used = 0;
    const char* cursor = text;
    uint32_t codePoint;
    size_t length;
    while ((length = zbrt_DecodeCharacter(cursor, &codePoint)) != 0)
    {
        bool valid = !(length == 1 && (unsigned char)cursor[0] >= 0x80);
        if (valid)
            used += zbrt_EncodeCharacter(zbrt_MapCase(codePoint, upper), result + used);
        else
            result[used++] = cursor[0];
        cursor += length;
    }
    result[used] = '\0';
    return result;
}

const char* ZavikBasicRuntime_Upper(const char* text)
{
    return zbrt_ConvertCase(text, true);
}

const char* ZavikBasicRuntime_Lower(const char* text)
{
    return zbrt_ConvertCase(text, false);
}

/* ---- Numbers to text and back ------------------------------------------------------ */

/* The shortest text that reads back as the same Double: 3 for 3.0, 0.1, 1E+15, 1E-05. */
const char* ZavikBasicRuntime_Str(double value)
{
    if (isnan(value))
        return "NaN";
    if (isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return "0";

    char scientific[64];
    for (int precision = 0; precision <= 17; ++precision)
    {
        snprintf(scientific, sizeof scientific, "%.*e", precision, fabs(value));
        if (strtod(scientific, NULL) == fabs(value))
            break;
    }
    /* scientific is d[.ddd]e[+-]xx: collect the digits and the exponent. */
    char digits[32];
    int digitCount = 0;
    const char* cursor = scientific;
    for (; *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            digits[digitCount++] = *cursor;
    while (digitCount > 1 && digits[digitCount - 1] == '0')
        --digitCount;
    int exponent = atoi(cursor + 1);
    int point = exponent + 1; /* value = 0.d1d2... times ten to the point */

    char text[64];
    int used = 0;
    if (value < 0)
        text[used++] = '-';
    int limit = digitCount > 15 ? digitCount : 15;
    if (point > limit || point < -3)
    {
        text[used++] = digits[0];
        if (digitCount > 1)
        {
            text[used++] = '.';
            for (int i = 1; i < digitCount; ++i)
                text[used++] = digits[i];
        }
        used += snprintf(text + used, sizeof text - (size_t)used, "E%c%02d", exponent < 0 ? '-' : '+', abs(exponent));
    }
    else if (point <= 0)
    {
        text[used++] = '0';
        text[used++] = '.';
        for (int i = 0; i < -point; ++i)
            text[used++] = '0';
        for (int i = 0; i < digitCount; ++i)
            text[used++] = digits[i];
    }
    else
    {
        for (int i = 0; i < point || i < digitCount; ++i)
        {
            if (i == point)
                text[used++] = '.';
            text[used++] = i < digitCount ? digits[i] : '0';
        }
    }
    return zbrt_CopyText(text, (size_t)used);
}

/* Str of an Integer: every digit, as a double would round values beyond 2^53. */
const char* ZavikBasicRuntime_StrInteger(long long value)
{
    char text[32];
    int used = snprintf(text, sizeof text, "%lld", value);
    return zbrt_CopyText(text, (size_t)used);
}

static bool zbrt_IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

static bool zbrt_StartsWithWord(const char* text, const char* word)
{
    size_t length = strlen(word);
    return strncasecmp(text, word, length) == 0;
}

/* Reads the number at the start of the text (after blanks), the way Val does: "12abc"
 * is 12, "abc" is 0. Accepts decimals with an exponent, &H hexadecimal (64-bit, as the
 * language's literals) and the words NaN and Infinity that Str writes. isInteger tells
 * whether the number was written without a point or exponent; then integer holds it
 * exactly (saturated at the Integer range). Gives false when there is no number. */
static bool zbrt_ParseNumber(const char* text, double* number, long long* integer, bool* isInteger)
{
    const char* cursor = zbrt_Text(text);
    *number = 0;
    *integer = 0;
    *isInteger = false;
    while (zbrt_IsBlank(*cursor))
        ++cursor;
    if (cursor[0] == '&' && (cursor[1] == 'H' || cursor[1] == 'h') && isxdigit((unsigned char)cursor[2]))
    {
        uint64_t bits = 0;
        for (cursor += 2; isxdigit((unsigned char)*cursor); ++cursor)
        {
            int digit = isdigit((unsigned char)*cursor) ? *cursor - '0' : (tolower((unsigned char)*cursor) - 'a' + 10);
            bits = (bits << 4) | (uint64_t)digit;
        }
        *integer = (long long)bits;
        *number = (double)*integer;
        *isInteger = true;
        return true;
    }
    const char* start = cursor;
    bool negative = false;
    if (*cursor == '+' || *cursor == '-')
        negative = *cursor++ == '-';
    if (zbrt_StartsWithWord(cursor, "infinity"))
    {
        *number = negative ? -INFINITY : INFINITY;
        return true;
    }
    if (zbrt_StartsWithWord(cursor, "nan"))
    {
        *number = NAN;
        return true;
    }
    const char* digitsStart = cursor;
    while (isdigit((unsigned char)*cursor))
        ++cursor;
    bool hasIntegerDigits = cursor > digitsStart;
    bool hasFraction = false;
    if (*cursor == '.' && isdigit((unsigned char)cursor[1]))
    {
        hasFraction = true;
        for (++cursor; isdigit((unsigned char)*cursor); ++cursor)
        {
        }
    }
    else if (*cursor == '.' && hasIntegerDigits)
    {
        ++cursor; /* "5." is 5 */
        hasFraction = true;
    }
    if (!hasIntegerDigits && !hasFraction)
        return false;
    bool hasExponent = false;
    if ((*cursor == 'e' || *cursor == 'E'))
    {
        const char* exponent = cursor + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (isdigit((unsigned char)*exponent))
        {
            hasExponent = true;
            for (cursor = exponent; isdigit((unsigned char)*cursor); ++cursor)
            {
            }
        }
    }
    size_t length = (size_t)(cursor - start);
    char buffer[512];
    char* copy = length < sizeof buffer ? buffer : (char*)malloc(length + 1);
    if (copy == NULL)
        zbrt_Fail("out of memory");
    memcpy(copy, start, length);
    copy[length] = '\0';
    *number = strtod(copy, NULL);
    if (!hasFraction && !hasExponent)
    {
        errno = 0;
        *integer = strtoll(copy, NULL, 10);
        *isInteger = true;
    }
    if (copy != buffer)
        free(copy);
    (void)negative;
    return true;
}

double ZavikBasicRuntime_ToDouble(const char* text)
{
    double number;
    long long integer;
    bool isInteger;
    zbrt_ParseNumber(text, &number, &integer, &isInteger);
    return number;
}

float ZavikBasicRuntime_ToFloat(const char* text)
{
    return (float)ZavikBasicRuntime_ToDouble(text);
}

/* Whole numbers exactly; numbers with a fraction are cut towards zero. */
long long ZavikBasicRuntime_ToInt(const char* text)
{
    double number;
    long long integer;
    bool isInteger;
    if (!zbrt_ParseNumber(text, &number, &integer, &isInteger))
        return 0;
    return isInteger ? integer : zbrt_ToInteger(trunc(number));
}

/* "True" in any letter case, or a number other than 0; everything else is false. */
bool ZavikBasicRuntime_ToBoolean(const char* text)
{
    const char* cursor = zbrt_Text(text);
    while (zbrt_IsBlank(*cursor))
        ++cursor;
    if (zbrt_StartsWithWord(cursor, "true"))
    {
        cursor += 4;
        while (zbrt_IsBlank(*cursor))
            ++cursor;
        return *cursor == '\0';
    }
    double number;
    long long integer;
    bool isInteger;
    if (!zbrt_ParseNumber(cursor, &number, &integer, &isInteger))
        return false;
    return isInteger ? integer != 0 : (number != 0 && !isnan(number));
}

/* ---- Comparison and joining --------------------------------------------------------- */

const char* ZavikBasicRuntime_Concat(const char* left, const char* right)
{
    left = zbrt_Text(left);
    right = zbrt_Text(right);
    if (right[0] == '\0')
        return left;
    if (left[0] == '\0')
        return right;
    size_t leftLength = strlen(left);
    size_t rightLength = strlen(right);
    char* result = (char*)zbrt_AllocateData(leftLength + rightLength + 1);
    memcpy(result, left, leftLength);
    memcpy(result + leftLength, right, rightLength + 1);
    return result;
}

bool ZavikBasicRuntime_StringEquals(const char* left, const char* right)
{
    return strcmp(zbrt_Text(left), zbrt_Text(right)) == 0;
}

/* Ordinal: by Unicode code point, upper-case letters before lower-case ones. */
long long ZavikBasicRuntime_StringCompare(const char* left, const char* right)
{
    int result = strcmp(zbrt_Text(left), zbrt_Text(right));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

long long ZavikBasicRuntime_StringLen(const char* text)
{
    return zbrt_CharacterCount(zbrt_Text(text));
}

/* The code of the character at a position (from 1); 0 when there is none. */
long long ZavikBasicRuntime_Asc(const char* text, long long offset)
{
    text = zbrt_Text(text);
    if (offset < 1)
        return 0;
    uint32_t codePoint;
    zbrt_DecodeCharacter(text + zbrt_CharacterOffset(text, offset - 1), &codePoint);
    return codePoint;
}

/* ---- Parts of strings ---------------------------------------------------------------- */

const char* ZavikBasicRuntime_Left(const char* text, long long length)
{
    text = zbrt_Text(text);
    if (length <= 0)
        return "";
    return zbrt_CopyText(text, zbrt_CharacterOffset(text, length));
}

const char* ZavikBasicRuntime_Right(const char* text, long long length)
{
    text = zbrt_Text(text);
    if (length <= 0)
        return "";
    long long count = zbrt_CharacterCount(text);
    if (length >= count)
        return text;
    return text + zbrt_CharacterOffset(text, count - length);
}

/* Up to `characters` characters from position `offset` (from 1; below 1 counts as 1). */
const char* ZavikBasicRuntime_Mid(const char* text, long long offset, long long characters)
{
    text = zbrt_Text(text);
    if (characters <= 0)
        return "";
    if (offset < 1)
        offset = 1;
    const char* start = text + zbrt_CharacterOffset(text, offset - 1);
    return zbrt_CopyText(start, zbrt_CharacterOffset(start, characters));
}

/* Every occurrence, from left to right, compared with letter case. */
const char* ZavikBasicRuntime_Replace(const char* text, const char* find, const char* replaceWith)
{
    text = zbrt_Text(text);
    find = zbrt_Text(find);
    replaceWith = zbrt_Text(replaceWith);
    size_t findLength = strlen(find);
    if (findLength == 0)
        return text;
    size_t count = 0;
    for (const char* hit = strstr(text, find); hit != NULL; hit = strstr(hit + findLength, find))
        ++count;
    if (count == 0)
        return text;
    size_t textLength = strlen(text);
    size_t replaceLength = strlen(replaceWith);
    size_t resultLength = textLength - count * findLength + count * replaceLength;
    char* result = (char*)zbrt_AllocateData(resultLength + 1);
    char* out = result;
    const char* cursor = text;
    for (const char* hit = strstr(cursor, find); hit != NULL; hit = strstr(cursor, find))
    {
        memcpy(out, cursor, (size_t)(hit - cursor));
        out += hit - cursor;
        memcpy(out, replaceWith, replaceLength);
        out += replaceLength;
        cursor = hit + findLength;
    }
    strcpy(out, cursor);
    return result;
}

static const char* zbrt_TrimStart(const char* text)
{
    while (zbrt_IsBlank(*text))
        ++text;
    return text;
}

/* Removes blanks, tabs and line breaks at both ends. */
const char* ZavikBasicRuntime_Trim(const char* text)
{
    const char* start = zbrt_TrimStart(zbrt_Text(text));
    size_t length = strlen(start);
    while (length > 0 && zbrt_IsBlank(start[length - 1]))
        --length;
    if (start[length] == '\0')
        return start;
    return zbrt_CopyText(start, length);
}

/* ---- Searching ----------------------------------------------------------------------- */

/* The code points of a text, lower-cased when folding; freed by the caller. */
static uint32_t* zbrt_CodePoints(const char* text, bool fold, size_t* count)
{
    size_t size = strlen(text);
    uint32_t* points = (uint32_t*)malloc((size + 1) * sizeof *points);
    if (points == NULL)
        zbrt_Fail("out of memory");
    size_t used = 0;
    uint32_t codePoint;
    size_t length;
    while ((length = zbrt_DecodeCharacter(text, &codePoint)) != 0)
    {
        bool valid = !(length == 1 && (unsigned char)text[0] >= 0x80);
        points[used++] = fold && valid ? zbrt_MapCase(zbrt_MapCase(codePoint, true), false) : codePoint;
        text += length;
    }
    *count = used;
    return points;
}

/* 1-based position of searchFor in text at or after position `from`, 0 when absent. */
static long long zbrt_Find(const char* text, const char* searchFor, long long from, bool caseSensitive)
{
    text = zbrt_Text(text);
    searchFor = zbrt_Text(searchFor);
    if (searchFor[0] == '\0')
        return 0;
    if (from < 1)
        from = 1;
    if (caseSensitive)
    {
        size_t start = zbrt_CharacterOffset(text, from - 1);
        const char* hit = strstr(text + start, searchFor);
        return hit == NULL ? 0 : zbrt_PositionOfOffset(text, (size_t)(hit - text));
    }
    size_t textCount;
    size_t searchCount;
    uint32_t* textPoints = zbrt_CodePoints(text, true, &textCount);
    uint32_t* searchPoints = zbrt_CodePoints(searchFor, true, &searchCount);
    long long result = 0;
    for (size_t i = (size_t)(from - 1); searchCount <= textCount && i <= textCount - searchCount && result == 0; ++i)
    {
        if (memcmp(textPoints + i, searchPoints, searchCount * sizeof *textPoints) == 0)
            result = (long long)i + 1;
    }
    free(textPoints);
    free(searchPoints);
    return result;
}

/* Searches from position `offset` (from 1) with letter case; gives the position or 0. */
long long ZavikBasicRuntime_Instr(const char* text, const char* searchFor, long long offset)
{
    return zbrt_Find(text, searchFor, offset, true);
}

long long ZavikBasicRuntime_StrPos(const char* text, const char* searchFor, bool caseSensitive)
{
    return zbrt_Find(text, searchFor, 1, caseSensitive);
}

/* Position of the first character of `character` in the text. */
long long ZavikBasicRuntime_ChrPos(const char* text, const char* character, bool caseSensitive)
{
    character = zbrt_Text(character);
    uint32_t codePoint;
    size_t length = zbrt_DecodeCharacter(character, &codePoint);
    if (length == 0)
        return 0;
    char single[5];
    memcpy(single, character, length);
    single[length] = '\0';
    return zbrt_Find(text, single, 1, caseSensitive);
}
