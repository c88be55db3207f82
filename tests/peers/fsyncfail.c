/* Loaded with LD_PRELOAD into a program under test: fsync() and fdatasync() of a file or folder
 * whose path contains the text in ZT_FAIL_FSYNC (or ends with it, when the text ends with '$')
 * fail with EIO, as on a disk that lost the write. Every other call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failing(int fd)
{
    const char* match = getenv("ZT_FAIL_FSYNC");
    if (!match || !*match)
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    const size_t length = strlen(match);
    if (match[length - 1] == '$')
        return (size_t)n >= length - 1 && strncmp(path + n - (length - 1), match, length - 1) == 0;
    return strstr(path, match) != NULL;
}

int fsync(int fd)
{
    static int (*real)(int) = NULL;
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int) = NULL;
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}
