# Sourced by the scripts: the environment the program needs on this machine.
# The engine's sandbox cannot run as root (CI and these machines run as root).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
