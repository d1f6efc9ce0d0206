// The memory floor of libcurl for the headless game: starts the same libcurl as the game's HTTP
// client does (libssh2 without its crypto, global init, a multi handle) and makes one form POST like the game's first request,
// polled to its end. Usage: curl_floor URL. Prints the outcome; exits 0 whatever it is.
#include <curl/curl.h>
#include <dlfcn.h>
#include <stdio.h>

static size_t discard(char* data, size_t size, size_t count, void* unused) {
    (void)data;
    (void)unused;
    return size * count;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: curl_floor URL\n");
        return 2;
    }
    // libssh2 started without its crypto library first, as the game's client starts it.
    void* ssh = dlopen("libssh2.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (ssh != NULL) {
        int (*start)(int) = (int (*)(int))dlsym(ssh, "libssh2_init");
        if (start != NULL) start(0x0001);
        dlclose(ssh);
    }
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    CURL* easy = curl_easy_init();
    if (!multi || !easy) return 1;
    // The options the game's client sets on every request.
    static char errorBuffer[CURL_ERROR_SIZE];
    const char* body = "game=weighin&platform=linux";
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    curl_easy_setopt(easy, CURLOPT_URL, argv[1]);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)(1 << 20));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING,
                     info != NULL && (info->features & CURL_VERSION_LIBZ) ? "gzip, deflate" : NULL);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "WeighInRun/1.0.0");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)27);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
    curl_multi_add_handle(multi, easy);

    int running = 1;
    while (running > 0) {
        curl_multi_perform(multi, &running);
        if (running > 0) curl_multi_poll(multi, NULL, 0, 10, NULL);
    }
    int queued = 0;
    CURLMsg* message = curl_multi_info_read(multi, &queued);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    printf("curl_floor: %s, status %ld\n",
           message != NULL ? curl_easy_strerror(message->data.result) : "no outcome", status);

    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_global_cleanup();
    return 0;
}
