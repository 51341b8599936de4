// The language of the user's interface, for the few sentences that a program alone in its
// console says in it: Japanese or, for every other language, English.
#pragma once

namespace river {

// Whether the user's interface language is Japanese: on Windows the user's UI language, on
// POSIX the locale's messages category (LC_ALL, LC_MESSAGES, then LANG).
bool JapaneseInterface();

}  // namespace river
