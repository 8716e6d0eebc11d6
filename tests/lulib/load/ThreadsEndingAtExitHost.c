/* A C host whose threads end while the library is unloaded: each of its
 * threads reads one text, and once all have read, main ends the library,
 * lets the threads go and returns, so that the threads' ends and the
 * process's exit (with the library's unload) run at the same time.
 *
 * Usage: ThreadsEndingAtExitHost [THREADS]   (32 when not given)
 * Exit status 0 when every thread read the version; a fault in a thread's
 * end shows as a sanitizer report, a crash or a hang. */

#include "LuLibSDK.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_changed = PTHREAD_COND_INITIALIZER;
static int g_threadsThatRead = 0;
static int g_wrongTexts = 0;
static int g_released = 0;

static void* ReadOneText(void* api)
{
    const char* version = lulib_ILuLibAPI_GetAPIVersion((ILuLibAPI*)api);
    const int right = version && strcmp(version, "1.3.3.0") == 0;
    pthread_mutex_lock(&g_lock);
    ++g_threadsThatRead;
    if (!right)
        ++g_wrongTexts;
    pthread_cond_broadcast(&g_changed);
    while (!g_released)
        pthread_cond_wait(&g_changed, &g_lock);
    pthread_mutex_unlock(&g_lock);
    return NULL;
}

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? atoi(argv[1]) : 32;
    lulib_InitLuLibAPI();
    ILuLibAPI* api = lulib_GetLuLibAPI();
    if (!api) {
        fprintf(stderr, "no API handle\n");
        return 2;
    }
    for (int i = 0; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, ReadOneText, api) != 0) {
            fprintf(stderr, "thread %d not started\n", i);
            return 2;
        }
        pthread_detach(thread);
    }
    pthread_mutex_lock(&g_lock);
    while (g_threadsThatRead < threads)
        pthread_cond_wait(&g_changed, &g_lock);
    const int wrongTexts = g_wrongTexts;
    pthread_mutex_unlock(&g_lock);

    lulib_ExitLuLibAPI();

    /* The threads end from here on, while main returns. */
    pthread_mutex_lock(&g_lock);
    g_released = 1;
    pthread_cond_broadcast(&g_changed);
    pthread_mutex_unlock(&g_lock);
    if (wrongTexts) {
        fprintf(stderr, "%d threads read a wrong version\n", wrongTexts);
        return 1;
    }
    return 0;
}
