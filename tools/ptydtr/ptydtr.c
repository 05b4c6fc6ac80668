// Preloaded into a program that drives a serial modem (LD_PRELOAD=libptydtr.so) when the
// "modem" is a pseudo-terminal. A pty has no modem-control lines, so the kernel refuses
// TIOCMGET/TIOCMSET/TIOCMBIS/TIOCMBIC; here they succeed on any terminal, with DTR, RTS,
// CTS, DSR and carrier reported up. Every other call goes to the real ioctl untouched.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <unistd.h>

int ioctl(int fd, unsigned long request, ...) {
    static int (*realIoctl)(int, unsigned long, ...);
    if (!realIoctl) realIoctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");

    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    const int result = realIoctl(fd, request, argument);
    const int modemControl =
        request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
    if (result >= 0 || !modemControl || !isatty(fd)) return result;
    if (request == TIOCMGET && argument)
        *(int*)argument = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
    return 0;
}
