#include "DemoService.h"
#include "ServiceOptions.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char **argv)
{
    std::string message;
    int exitCode = 0;
    std::optional<ServiceOptions> options = ServiceOptions::parse(argc, argv, &message, &exitCode);
    if (!options) {
        std::fputs(message.c_str(), exitCode == 0 ? stdout : stderr);
        return exitCode;
    }

#ifdef HALVERN_DEMO_UPDATE_DIR
    if (options->updateDirectory.empty())
        options->updateDirectory = HALVERN_DEMO_UPDATE_DIR;
#endif
#ifdef HALVERN_DEMO_RECORDING
    if (options->recordingPath.empty())
        options->recordingPath = HALVERN_DEMO_RECORDING;
#endif

    // SIGINT and SIGTERM are taken by one thread with sigwait, so shutdown runs as ordinary code: every stream
    // ends with its last chunk before the sockets close. Block them before any other thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    DemoService service(*options);
    int port = service.bind();
    if (port < 0) {
        std::fprintf(stderr, "halvern-demo-service: cannot listen on %s:%d\n", options->bindAddress.c_str(),
                     options->port);
        return 1;
    }
    std::printf("listening on http://%s:%d\n", options->bindAddress.c_str(), port);
    std::fflush(stdout);

    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (signal == SIGINT || signal == SIGTERM)
            std::fprintf(stderr, "[demo] shutting down\n");
        service.shutdown();
    });

    bool served = service.run();
    // Wake the signal thread if serving ended by itself.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return served ? 0 : 1;
}
