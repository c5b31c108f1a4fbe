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
// ˌ (before a blank, a hyphen or ', a variant separator ',');
// ECDICT's stand-ins for two symbols are restored (a run of backslashes is ɜ, ^ is ɡ); slashes,
// brackets, the "(?@)" marker and surrounding blanks are dropped; ɒ before a length mark is ɔ,
// and a j that cannot be the consonant (after a j, or before neither a vowel nor a j) is the vowel u.
std::string normalise_phonetic(std::string_view phonetic);

// The symbols of a normalised transcription outside the IPA inventory of English dictionaries,
// each once, in order of appearance; empty when all belong to it.
std::string unexpected_phonetic_symbols(std::string_view ipa);

// Share string of the parts of speech named by the lines' prefixes (n., v./vt./vi., a./adj.,
// adv., prep., conj., pron., num., int./interj., art., aux.): code:percent pairs joined by "/",
// in order of first appearance, e.g. "v:67/n:33"; empty when no line names one. Codes: n noun,
// v verb, j adjective, r adverb, i preposition, c conjunction, p pronoun, m numeral,
// u interjection, a article.
std::string pos_share(std::string_view translation);

// True for a line that gives a domain sense: it opens with a bracketed field ("[计] ...",
// "[网络] ..."), or has one right after its part-of-speech prefix ("art. [计] 累加器",
// "n. [动]大黄蜂").
bool is_domain_line(std::string_view line);

// The translation with each domain block kept together and marked: a domain line opens a block
// that runs up to the next domain line or part-of-speech line, and each unprefixed line inside
// it (ECDICT wraps long glossary entries) gets the block's field. General lines come first,
// then the domain lines, each group in its original order.
std::string mark_domain_blocks(std::string_view translation);

// The Chinese gloss of a word-list entry: the translation's general lines. Without any, the
// `fallback` line (a general sense found elsewhere) followed by the domain lines; empty when
// there is no fallback either.
std::string chinese_gloss(std::string_view translation, std::string_view fallback = {});

// ASCII lower case.
std::string ascii_lower(std::string_view s);

}  // namespace datagen
