#include "DemoService.h"
#include "ServiceOptions.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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
        if (service.bindError() == EADDRINUSE) {
            std::fprintf(stderr,
                         "halvern-demo-service: port %d on %s is already in use by another program.\n"
                         "Stop that program, or start the service on another port with --port N.\n",
                         options->port, options->bindAddress.c_str());
            return 2;
        }
        std::fprintf(stderr, "halvern-demo-service: cannot listen on %s:%d: %s\n", options->bindAddress.c_str(),
                     options->port, std::strerror(service.bindError()));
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
