/*
 * Gives a request method its HTTP verb, and "?" for a value outside the enum.
 */
#include "engine/net/HttpRequest.h"

namespace engine {

const char* toString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
    }
    return "?";
}

}  // namespace engine
