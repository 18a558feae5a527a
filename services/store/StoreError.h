#pragma once

#include <string>

namespace store {

// What a store call hands back through its error out-parameter. A default one means success.
struct StoreError {
    enum class Code {
        None,
        NotInitialized,     // the store has no catalogue yet
        ItemNotFound,       // the id names nothing in the catalogue
        NotPurchasable,     // a currency, or a good whose price names no currency
        InsufficientFunds,  // not enough of the price currency, or less to take than asked
        InvalidAmount,      // a negative amount, or one that would overflow the balance
        StorageFailed,      // the database refused the change; nothing was changed
    };

    Code code = Code::None;
    std::string message;

    explicit operator bool() const { return code != Code::None; }
    void set(Code c, std::string text) {
        code = c;
        message = std::move(text);
    }
};

}  // namespace store
