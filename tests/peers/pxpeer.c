/* Test peer over pxlib: reads and writes Paradox tables the way another tool does.
 *
 *   pxpeer dump FILE            prints the table as CSV (UTF-8): a line of field names,
 *                               then one line per record; empty for null, logical T/F,
 *                               numbers in shortest plain decimal, dates YYYY-MM-DD,
 *                               times HH:MM:SS.mmm, timestamps YYYY-MM-DDTHH:MM:SS.mmm,
 *                               binary values in hex. Memos stored in the .mb file print
 *                               as <mb> (pxlib 0.6.8 cannot open .mb files).
 *   pxpeer create FILE [KEYS]   writes a new table (code page 1252) from stdin:
 *                               line 1: field specs separated by tabs, NAME:TYPE[:SIZE]
 *                               (SIZE = bytes in the record for A M B Y, decimals for #);
 *                               then one line per record, values separated by tabs,
 *                               \N for null, \n \t \\ escapes in text. Memo and BLOB
 *                               values go to FILE's .mb companion. KEYS > 0 makes the
 *                               table keyed on its first KEYS fields.
 */
#include <paradox.h>

#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The stored date is a day count; adding this offset gives the serial day number that
   PX_SdnToGregorian takes, and subtracting it reverses PX_GregorianToSdn. */
#define JULIAN_DAY_ZERO 1721425L
#define MS_PER_DAY 86400000.0

static void die(const char* msg)
{
    fprintf(stderr, "pxpeer: %s\n", msg);
    exit(2);
}

static void on_error(pxdoc_t* p, int type, const char* msg, void* data)
{
    (void)p;
    (void)data;
    /* Warnings are ignored and any other pxlib error ends the program with status 3; die() uses
       status 2, so a test can tell the two apart. */
    if (type != PX_Warning) {
        fprintf(stderr, "pxlib: %s\n", msg);
        exit(3);
    }
}

/* Converts between encodings; the result is malloc'ed and zero-terminated. */
static char* convert(const char* from, const char* to, const char* in, size_t len, size_t* outlen)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        die("iconv_open failed");
    /* Allows four output bytes per input byte, plus room for the terminating zero that calloc
       provides. Any conversion failure ends the program rather than returning partial text. */
    size_t cap = len * 4 + 4, left = cap;
    char *out = calloc(1, cap), *op = out;
    char* ip = (char*)in;
    size_t ilen = len;
    if (iconv(cd, &ip, &ilen, &op, &left) == (size_t)-1)
        die("text cannot be converted");
    iconv_close(cd);
    if (outlen)
        *outlen = cap - left;
    return out;
}

/* Set by dump() from the table's header and used by put_text() to convert every stored text to
   UTF-8. */
static char cp_name[16];

static void put_csv(const char* s, size_t len)
{
    /* A value is quoted only when it holds a comma, a quote, CR or LF; inside quotes each quote is
       doubled, so a"b prints as "a""b". */
    int quote = 0;
    for (size_t i = 0; i < len; i++)
        if (s[i] == ',' || s[i] == '"' || s[i] == '\n' || s[i] == '\r')
            quote = 1;
    if (!quote) {
        fwrite(s, 1, len, stdout);
        return;
    }
    putchar('"');
    for (size_t i = 0; i < len; i++) {
        if (s[i] == '"')
            putchar('"');
        putchar(s[i]);
    }
    putchar('"');
}

static void put_text(const char* s, size_t len)
{
    size_t n;
    char* u = convert(cp_name, "UTF-8", s, len, &n);
    put_csv(u, n);
    free(u);
}

static void put_hex(const char* s, size_t len)
{
    for (size_t i = 0; i < len; i++)
        printf("%02x", (unsigned char)s[i]);
}

/* Shortest decimal that reads back as the same double, without an exponent. */
static void put_number(double v)
{
    char buf[64], digits[32];
    int p, exp, n = 0;
    if (v == 0) {
        fputs("0", stdout);
        return;
    }
    /* Tries 1 to 17 significant digits in %e form and stops at the first that strtod reads back as
       exactly v; 17 digits always round-trip a double. */
    for (p = 1; p <= 17; p++) {
        snprintf(buf, sizeof buf, "%.*e", p - 1, v);
        if (strtod(buf, NULL) == v)
            break;
    }
    char* s = buf;
    if (*s == '-') {
        putchar('-');
        s++;
    }
    /* Keeps the mantissa digits without the point, and the exponent follows the 'e'. For example,
       1234.5 gives "1.2345e+03", so the digits are 12345 and exp is 3. */
    for (; *s && *s != 'e'; s++)
        if (*s != '.')
            digits[n++] = *s;
    digits[n] = 0;
    exp = atoi(s + 1);
    /* Three layouts follow. An integer pads zeros, so 1500 ("1.5e+03", n=2, exp=3) prints 15 plus
       2 zeros. A mixed number splits the digits after exp+1 of them, so 1234.5 prints 1234.5. A
       fraction below 1 pads -exp-1 zeros, so 0.05 ("5e-02") prints 0.05. */
    if (exp >= n - 1) {
        fputs(digits, stdout);
        for (int i = 0; i < exp - (n - 1); i++)
            putchar('0');
    } else if (exp >= 0) {
        fwrite(digits, 1, exp + 1, stdout);
        printf(".%s", digits + exp + 1);
    } else {
        fputs("0.", stdout);
        for (int i = 0; i < -exp - 1; i++)
            putchar('0');
        fputs(digits, stdout);
    }
}

/* FILE with its extension replaced by .mb. */
static char* blob_path(const char* file)
{
    /* Only the last dot counts. For a name without a dot, .mb is appended; stem+4 leaves room for
       ".mb" and the zero. */
    const char* dot = strrchr(file, '.');
    size_t stem = dot ? (size_t)(dot - file) : strlen(file);
    char* path = malloc(stem + 4);
    memcpy(path, file, stem);
    strcpy(path + stem, ".mb");
    return path;
}

static int dump(const char* file)
{
    pxdoc_t* px = PX_new2(on_error, NULL, NULL, NULL);
    if (PX_open_file(px, file) < 0)
        die("cannot open the table");
    /* A code page of 0 in the header falls back to 1252, the code page create() writes. */
    int cp = px->px_head->px_doscodepage ? px->px_head->px_doscodepage : 1252;
    snprintf(cp_name, sizeof cp_name, "CP%d", cp);
    /* The .mb file is not opened: pxlib 0.6.8 overruns its stack in PX_open_blob_file. */

    int nfields = PX_get_num_fields(px);
    pxfield_t* fields = PX_get_fields(px);
    for (int i = 0; i < nfields; i++) {
        if (i)
            putchar(',');
        put_text(fields[i].px_fname, strlen(fields[i].px_fname));
    }
    putchar('\n');

    /* Fields lie back to back in the record, so each one's offset is the sum of the earlier
       px_flen values. */
    char* rec = malloc(PX_get_recordsize(px));
    for (int r = 0; r < PX_get_num_records(px); r++) {
        if (!PX_get_record(px, r, rec))
            die("cannot read a record");
        int off = 0;
        for (int i = 0; i < nfields; i++) {
            pxfield_t* f = &fields[i];
            char* d = rec + off;
            off += f->px_flen;
            if (i)
                putchar(',');
            /* A field whose bytes are all zero is treated as null and prints as an empty CSV
               field; create() zeroes each record first for the same reason. */
            int null = 1;
            for (int k = 0; k < f->px_flen; k++)
                if (d[k])
                    null = 0;
            if (null)
                continue;
            long l;
            short s;
            double v;
            char c, *str;
            int mod, size;
            switch (f->px_ftype) {
            case pxfAlpha: {
                /* Alpha values are padded or zero-terminated within the field; strnlen stops at
                   the first zero, and trailing spaces are trimmed. */
                size_t n = strnlen(d, f->px_flen);
                while (n > 0 && d[n - 1] == ' ')
                    n--;
                put_text(d, n);
                break;
            }
            case pxfShort:
                PX_get_data_short(px, d, 2, &s);
                printf("%d", s);
                break;
            case pxfLong:
            case pxfAutoInc:
                PX_get_data_long(px, d, 4, &l);
                printf("%ld", l);
                break;
            case pxfNumber:
            case pxfCurrency:
                PX_get_data_double(px, d, 8, &v);
                put_number(v);
                break;
            case pxfLogical:
                PX_get_data_byte(px, d, 1, &c);
                putchar(c ? 'T' : 'F');
                break;
            case pxfDate: {
                int y, m, dd;
                PX_get_data_long(px, d, 4, &l);
                PX_SdnToGregorian(l + JULIAN_DAY_ZERO, &y, &m, &dd);
                printf("%04d-%02d-%02d", y, m, dd);
                break;
            }
            case pxfTime:
                PX_get_data_long(px, d, 4, &l);
                /* The value is milliseconds since midnight. For example, 45296789 prints
                   12:34:56.789. */
                printf("%02ld:%02ld:%02ld.%03ld", l / 3600000, l / 60000 % 60, l / 1000 % 60, l % 1000);
                break;
            case pxfTimestamp: {
                int y, m, dd;
                PX_get_data_double(px, d, 8, &v);
                /* The double holds milliseconds; it is rounded to the nearest whole millisecond
                   (away from zero for negatives) before being split into days and time of day. */
                long long ms = (long long)(v < 0 ? v - 0.5 : v + 0.5);
                PX_SdnToGregorian((long)(ms / 86400000LL) + JULIAN_DAY_ZERO, &y, &m, &dd);
                long t = (long)(ms % 86400000LL);
                printf("%04d-%02d-%02dT%02ld:%02ld:%02ld.%03ld", y, m, dd, t / 3600000, t / 60000 % 60, t / 1000 % 60,
                       t % 1000);
                break;
            }
            case pxfBCD:
                /* The BCD value comes back as text, which put_number() prints in the same shortest
                   form as other numbers; when nothing is returned the field stays empty. */
                if (PX_get_data_bcd(px, (unsigned char*)d, f->px_fdc, &str) > 0) {
                    put_number(strtod(str, NULL));
                    px->free(px, str);
                }
                break;
            case pxfBytes: put_hex(d, f->px_flen); break;
            case pxfMemoBLOb:
            case pxfFmtMemoBLOb:
            case pxfBLOb:
            case pxfOLE:
            case pxfGraphic:
                /* Memos longer than the leader live in the .mb file and print as <mb>. */
                if ((int)((unsigned char)d[f->px_flen - 6] | (unsigned char)d[f->px_flen - 5] << 8 |
                          (unsigned char)d[f->px_flen - 4] << 16) > f->px_flen - 10) {
                    /* The three bytes six to four from the end of the field are read as a
                       little-endian length. When it exceeds the flen-10 bytes kept in the record,
                       the value lives in the .mb file. For a 20-byte field that holds only values
                       up to 10 bytes. */
                    fputs("<mb>", stdout);
                } else if (PX_get_data_blob(px, d, f->px_flen, &mod, &size, &str) > 0 && str) {
                    if (f->px_ftype == pxfMemoBLOb || f->px_ftype == pxfFmtMemoBLOb)
                        put_text(str, size);
                    else
                        put_hex(str, size);
                    px->free(px, str);
                }
                break;
            /* Every type that dump() cannot print ends the run with status 2. */
            default: die("unknown field type");
            }
        }
        putchar('\n');
    }
    free(rec);
    PX_close(px);
    PX_delete(px);
    return 0;
}

static int type_code(char t)
{
    switch (t) {
    case 'A': return pxfAlpha;
    case 'D': return pxfDate;
    case 'S': return pxfShort;
    case 'I': return pxfLong;
    case '$': return pxfCurrency;
    case 'N': return pxfNumber;
    case 'L': return pxfLogical;
    case 'M': return pxfMemoBLOb;
    case 'B': return pxfBLOb;
    case 'T': return pxfTime;
    case '@': return pxfTimestamp;
    case '+': return pxfAutoInc;
    case '#': return pxfBCD;
    case 'Y': return pxfBytes;
    default: die("unknown type letter");
    }
    return 0;
}

/* Returns 0 for A, M, B and Y, whose size comes from the field spec instead (10 when none is
   given). */
static int fixed_size(int code)
{
    switch (code) {
    case pxfDate:
    case pxfLong:
    case pxfTime:
    case pxfAutoInc: return 4;
    case pxfShort: return 2;
    case pxfCurrency:
    case pxfNumber:
    case pxfTimestamp: return 8;
    case pxfLogical: return 1;
    case pxfBCD: return 17;
    default: return 0;
    }
}

/* Splits a line at tabs in place; returns the number of parts. */
static int split(char* line, char** parts, int max)
{
    int n = 0;
    /* The line ends at its first CR or LF, so Windows line endings are dropped. After max parts,
       any further tabs stay inside the last part. */
    line[strcspn(line, "\r\n")] = 0;
    parts[n++] = line;
    for (char* p = line; *p && n < max; p++)
        if (*p == '\t') {
            *p = 0;
            parts[n++] = p + 1;
        }
    return n;
}

/* Works in place. A backslash and the next character become one character: n gives a newline, t
   gives a tab, and any other character, such as a backslash, is kept as it is. A backslash at the
   very end is kept. */
static size_t unescape(char* s)
{
    char* o = s;
    for (char* p = s; *p; p++) {
        if (*p == '\\' && p[1]) {
            p++;
            *o++ = *p == 'n' ? '\n' : *p == 't' ? '\t' : *p;
        } else {
            *o++ = *p;
        }
    }
    *o = 0;
    return (size_t)(o - s);
}

static int create(const char* file, int keys)
{
    /* Static because 64 KiB is large for the stack; the same buffer holds the field line and then
       each row. */
    static char line[1 << 16];
    char* parts[256];
    pxdoc_t* px = PX_new2(on_error, NULL, NULL, NULL);
    if (!fgets(line, sizeof line, stdin))
        die("no field list");
    int n = split(line, parts, 256);
    pxfield_t* fields = px->malloc(px, n * sizeof(pxfield_t), "fields");
    int blobs = 0;
    for (int i = 0; i < n; i++) {
        /* A spec such as PRICE:#:4 becomes name PRICE, type letter #, and size 4 (4 decimals
           here); without a size, BCD gets 2 decimals. */
        char *name = parts[i], *type = strchr(name, ':');
        if (!type)
            die("field spec needs NAME:TYPE");
        *type++ = 0;
        char* size = strchr(type, ':');
        fields[i].px_fname = PX_strdup(px, name);
        fields[i].px_ftype = (char)type_code(*type);
        fields[i].px_flen = fixed_size(fields[i].px_ftype);
        fields[i].px_fdc = 0;
        if (fields[i].px_ftype == pxfBCD)
            fields[i].px_fdc = size ? atoi(size + 1) : 2;
        else if (!fields[i].px_flen)
            fields[i].px_flen = size ? atoi(size + 1) : 10;
        /* The .mb companion is created only when an M or B field exists. */
        if (fields[i].px_ftype == pxfMemoBLOb || fields[i].px_ftype == pxfBLOb)
            blobs = 1;
    }
    if (PX_create_file(px, fields, n, file, keys > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
        die("cannot create the table");
    /* The key count is set after the table is created; the table type already marks it as keyed. */
    if (keys > 0)
        PX_set_value(px, "numprimkeys", (float)keys);
    if (blobs) {
        char* mb = blob_path(file);
        if (PX_create_blob_file(PX_new_blob(px), mb) < 0)
            die("cannot create the memo file");
        free(mb);
    }
    int recsize = PX_get_recordsize(px);
    char* rec = malloc(recsize);
    while (fgets(line, sizeof line, stdin)) {
        /* Blank lines are skipped instead of counted as records. */
        if (line[0] == '\n' || line[0] == 0)
            continue;
        int m = split(line, parts, 256);
        if (m != n)
            die("a row has the wrong number of values");
        /* Zeroing the record leaves each \N field all zero, which dump() reads back as null. */
        memset(rec, 0, recsize);
        int off = 0;
        for (int i = 0; i < n; i++) {
            pxfield_t* f = &fields[i];
            char *d = rec + off, *v = parts[i];
            off += f->px_flen;
            /* The null marker is checked before unescape(), so only the raw text \N counts as
               null. */
            if (strcmp(v, "\\N") == 0)
                continue;
            int y, mo, dd, hh = 0, mi = 0, ss = 0, ms = 0;
            switch (f->px_ftype) {
            case pxfAlpha: {
                unescape(v);
                /* Alpha and memo text is stored in CP1252; text that has no CP1252 form ends the
                   run. */
                char* t = convert("UTF-8", "CP1252", v, strlen(v), NULL);
                PX_put_data_alpha(px, d, f->px_flen, t);
                free(t);
                break;
            }
            case pxfMemoBLOb:
            case pxfBLOb: {
                size_t len = unescape(v), tlen;
                char* t = convert("UTF-8", "CP1252", v, len, &tlen);
                PX_put_data_blob(px, d, f->px_flen, t, (int)tlen);
                free(t);
                break;
            }
            case pxfShort: PX_put_data_short(px, d, 2, (short)atoi(v)); break;
            case pxfLong:
            case pxfAutoInc: PX_put_data_long(px, d, 4, (int)atol(v)); break;
            case pxfNumber:
            case pxfCurrency: PX_put_data_double(px, d, 8, strtod(v, NULL)); break;
            case pxfLogical: PX_put_data_byte(px, d, 1, v[0] == 'T' ? 1 : 0); break;
            case pxfBCD: PX_put_data_bcd(px, d, f->px_fdc, v); break;
            case pxfDate:
                if (sscanf(v, "%d-%d-%d", &y, &mo, &dd) != 3)
                    die("bad date");
                PX_put_data_long(px, d, 4, (int)(PX_GregorianToSdn(y, mo, dd) - JULIAN_DAY_ZERO));
                break;
            case pxfTime:
                /* Milliseconds are optional, since only three fields must match, so 12:34:56
                   stores 45296000. */
                if (sscanf(v, "%d:%d:%d.%d", &hh, &mi, &ss, &ms) < 3)
                    die("bad time");
                PX_put_data_long(px, d, 4, ((hh * 60 + mi) * 60 + ss) * 1000 + ms);
                break;
            case pxfTimestamp:
                if (sscanf(v, "%d-%d-%dT%d:%d:%d.%d", &y, &mo, &dd, &hh, &mi, &ss, &ms) < 6)
                    die("bad timestamp");
                /* Stores milliseconds since the same day zero that dump() uses. For example, a
                   timestamp one day after day zero at 00:00:01 stores 86401000. */
                PX_put_data_double(px, d, 8,
                                   (double)(PX_GregorianToSdn(y, mo, dd) - JULIAN_DAY_ZERO) * MS_PER_DAY +
                                       ((hh * 60 + mi) * 60 + ss) * 1000.0 + ms);
                break;
            case pxfBytes:
                /* Reads two hex digits per byte and stops at the field's length or when fewer than
                   two digits are left; bytes not given stay zero. */
                for (int k = 0; k < f->px_flen && v[2 * k] && v[2 * k + 1]; k++) {
                    unsigned int b;
                    sscanf(v + 2 * k, "%2x", &b);
                    d[k] = (char)b;
                }
                break;
            default: die("type cannot be written");
            }
        }
        if (PX_put_record(px, rec) < 0)
            die("cannot write a record");
    }
    free(rec);
    PX_close(px);
    PX_delete(px);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "dump") == 0)
        return dump(argv[2]);
    if (argc >= 3 && strcmp(argv[1], "create") == 0)
        return create(argv[2], argc >= 4 ? atoi(argv[3]) : 0);
    fprintf(stderr, "usage: pxpeer dump FILE | pxpeer create FILE [KEYS] < rows\n");
    return 1;
}
