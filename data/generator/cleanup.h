#pragma once
// Clean-ups of ECDICT's fields for the built-in dictionary and word lists.

#include <string>
#include <string_view>

namespace datagen {

// ECDICT writes line breaks inside a field as backslash + n (rarely backslash r backslash n).
// Returns the text with real line feeds, each line without trailing blanks, empty lines dropped.
std::string unescape_lines(std::string_view field);

// Phonetic transcription in IPA: Cyrillic ә/є and Greek ε become ə/ɛ, ' and ASCII ':' become
// the stress and length marks ˈ and ː, a ',' or '.' inside a transcription the secondary stress
// ˌ (before a blank or a hyphen, a variant separator ',');
// ECDICT's stand-ins for two symbols are restored (a run of backslashes is ɜ, ^ is ɡ); slashes,
// brackets, the "(?@)" marker and surrounding blanks are dropped.
std::string normalise_phonetic(std::string_view phonetic);

// Share string of the parts of speech named by the lines' prefixes (n., v./vt./vi., a./adj.,
// adv., prep., conj., pron., num., int./interj., art., aux.): code:percent pairs joined by "/",
// in order of first appearance, e.g. "v:67/n:33"; empty when no line names one. Codes: n noun,
// v verb, j adjective, r adverb, i preposition, c conjunction, p pronoun, m numeral,
// u interjection, a article.
std::string pos_share(std::string_view translation);

// True for a line that only gives a domain sense: "[计] ...", "[医] ...", "[网络] ...".
bool is_domain_line(std::string_view line);

// The Chinese gloss of a word-list entry: the translation's lines, domain-only lines dropped
// when other lines remain.
std::string chinese_gloss(std::string_view translation);

// ASCII lower case.
std::string ascii_lower(std::string_view s);

}  // namespace datagen
