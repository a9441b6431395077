/* The home directory that holds the rendezvous file: USERPROFILE when set,
 * else HOME, else the password entry's home. Server and client share it. */
#ifndef VELM_HOME_DIR_H
#define VELM_HOME_DIR_H

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

static inline const char *velm_home_directory(void)
{
    const char *dir = getenv("USERPROFILE");
    if (dir && *dir) return dir;
    dir = getenv("HOME");
    if (dir && *dir) return dir;
    struct passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_dir : NULL;
}

#endif
