#pragma once

#include <stdexcept>
#include <string>

// Thrown by route handlers to answer with a status and a JSON body {"message": ...}. The route wrapper turns it
// into the response, so handlers can bail out from any depth without building error bodies themselves.
class HttpError : public std::runtime_error
{
public:
    HttpError(int status, const std::string &message)
        : std::runtime_error(message)
        , m_status(status)
    {
    }

    int status() const { return m_status; }

private:
    int m_status;
};
