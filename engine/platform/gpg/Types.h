#pragma once

// The few value types of the Google Play Games native SDK that the game names.
namespace gpg {

class GameServices;

enum class AuthOperation : int {
    SIGN_IN = 1,
    SIGN_OUT = 2,
};

enum class AuthStatus : int {
    VALID = 1,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_VERSION_UPDATE_REQUIRED = -4,
    ERROR_TIMEOUT = -5,
};

}  // namespace gpg
