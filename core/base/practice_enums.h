#pragma once
// Choices of the practice and review-queue operations, each with its text as answers show it.

#include <string_view>

namespace core {

enum class QuizMode { Choice, Spelling, Listening };

// Which words a quiz or a vocabulary test draws from.
enum class WordSource { Learned, All };

// The groups of wrong words a review queue is made from.
enum class WrongWordsKind { Recent, Frequent, Stubborn };

constexpr std::string_view to_text(QuizMode mode) {
    switch (mode) {
        case QuizMode::Spelling:
            return "spelling";
        case QuizMode::Listening:
            return "listening";
        case QuizMode::Choice:
            break;
    }
    return "choice";
}

constexpr std::string_view to_text(WrongWordsKind kind) {
    switch (kind) {
        case WrongWordsKind::Frequent:
            return "frequent";
        case WrongWordsKind::Stubborn:
            return "stubborn";
        case WrongWordsKind::Recent:
            break;
    }
    return "recent";
}

}  // namespace core
