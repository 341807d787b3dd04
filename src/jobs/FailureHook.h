// Where a job's failure texts go, each at the moment its step fails: a page shows it in the
// console's message box, morvenctl writes it to stderr. A job given none says nothing.
#pragma once

#include <functional>
#include <string>

#include "camera/TransactionResult.h"

using FailureHook = std::function<void(const std::string& text)>;

// Passes a text on, when there is one.
inline void Report(const FailureHook& onFailure, const std::string& text)
{
    if (onFailure && !text.empty())
        onFailure(text);
}

// Passes the result's text on, when it has one; true when the transaction succeeded.
inline bool Reported(const FailureHook& onFailure, const TransactionResult& result)
{
    Report(onFailure, result.failure);
    return result.ok;
}
