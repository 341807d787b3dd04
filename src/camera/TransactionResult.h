// What a camera transaction came to: whether the camera answered as it must, and the text
// that says what went wrong, for the caller to show where the console shows it.
#pragma once

#include <string>
#include <utility>

struct [[nodiscard]] TransactionResult {
    bool ok = false;
    // Empty when there is nothing to say: it succeeded, a stop ended its wait, or its run
    // speaks for it. ReadFocusValue's is its move's, which does not stop the measure.
    std::string failure;

    static TransactionResult Done() { return {true, {}}; }
    static TransactionResult Failed(std::string text) { return {false, std::move(text)}; }

    explicit operator bool() const { return ok; }
};
