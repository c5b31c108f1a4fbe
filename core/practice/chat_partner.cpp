// The chat partner's rule layers and reply tables.

#include "core/practice/chat_partner.h"

#include "core/base/regex.h"
#include "core/base/text.h"
#include "core/practice/slots.h"
#include "core/practice/tagger.h"

#include <optional>
#include <set>
#include <sstream>

namespace core {

namespace {

using Replies = std::vector<std::string>;

// Picks an index with rng.between over 0 to size − 1. Every reply table passed here holds at least
// one reply, and keywords() drops rows that have none.
const std::string& pick(Rng& rng, const Replies& replies) {
    return replies[static_cast<size_t>(rng.between(0, static_cast<std::int64_t>(replies.size()) - 1))];
}

// The next search starts after the inserted text, so a replacement that contains from is not
// replaced again.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t i = text.find(from); i != std::string::npos; i = text.find(from, i + to.size()))
        text.replace(i, from.size(), to);
    return text;
}

// ASCII letters and digits only. The boundary tests treat every other byte as a boundary,
// apostrophes and UTF-8 bytes included.
bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The captured tail as echoed: trimmed, without a trailing full stop.
std::string tail(std::string text) {
    // Trims, drops one trailing full stop, then trims again: " a cat. " gives "a cat". A question
    // mark or exclamation mark stays.
    text = std::string(trim(text));
    if (!text.empty() && text.back() == '.') text.pop_back();
    return std::string(trim(text));
}

// "the" before an echoed object, unless it already starts with a determiner ("my bike").
std::string the(const std::string& obj) {
    // The \b stops a word that merely begins like a determiner from counting as one: "theater
    // tickets" becomes "the theater tickets", while "my bike" stays as it is.
    static const Regex determiner("^(?:the|a|an|my|your|his|her|its|our|their|this|that|these|those|some)\\b");
    return determiner.test(obj) ? obj : "the " + obj;
}

// A keyword with its replies, as read from chat_keywords_table.
struct KeywordRow {
    std::string key;
    Replies replies;
};

const std::vector<KeywordRow>& keywords() {
    // Built once, on first use. Rows with an empty or missing key, or with no replies, are left
    // out. Table order is kept, which keyword_layer relies on because the first matching key wins.
    static const std::vector<KeywordRow> rows = [] {
        std::vector<KeywordRow> out;
        for (const auto& row : chat_keywords_table()) {
            KeywordRow r{row.value("key", ""), {}};
            for (const auto& reply : row.value("replies", nlohmann::json::array()))
                r.replies.push_back(reply.get<std::string>());
            if (!r.key.empty() && !r.replies.empty()) out.push_back(std::move(r));
        }
        return out;
    }();
    return rows;
}

// A scene. pattern is tested against the conversation's opening and against the current message.
// follow_ups answer a message that leaves the scene, and may be empty.
struct Scene {
    std::string name;
    Regex pattern;
    Replies replies;
    Replies follow_ups;
};

// Scene patterns match at the start of a word, so "eat" finds "eating" but not "great".
Scene scene(std::string name, const std::string& pattern, Replies replies, Replies follow_ups = {}) {
    // The non-capturing group makes the leading \b apply to every alternative, not just the first.
    return {std::move(name), Regex("\\b(?:" + pattern + ")", true), std::move(replies), std::move(follow_ups)};
}

// Order decides overlaps, because scene_layer takes the first scene that matches the opening.
// "sport" and "game" appear in both hobby and fitness, and hobby, listed first, gets them. Only
// the food, shopping, travel and health scenes have follow-ups. The family replies carry a {topic}
// placeholder that scene_layer fills in.
const std::vector<Scene>& scenes() {
    static const std::vector<Scene> table = [] {
        std::vector<Scene> s;
        s.push_back(
            scene("food", "menu|order|dish|restaurant|waiter|eat|food|drink|table for \\d|i'?d like",
                  {"What else would you like to order?", "Does that taste good? I might try it next time.",
                   "I see! What kind of cuisine do you prefer?", "Great choice! How would you describe the flavor?",
                   "That sounds delicious! Tell me more about the food there."},
                  {"What else do you like to eat?", "How was the food? Was it fresh?",
                   "Do you cook similar dishes at home?"}));
        s.push_back(scene("directions",
                          "direction|where is|how do i get|turn left|turn right|straight|block|street|corner|excuse "
                          "me.*find|looking for",
                          {"I hope you find it easily! Is it your first time going there?",
                           "Directions can be confusing in a new place. Have you been there before?",
                           "Getting lost is part of the adventure! Do you enjoy exploring new areas?",
                           "I hope the directions were clear enough. Did you make it there okay?",
                           "That area is quite nice. What are you planning to do when you get there?"}));
        s.push_back(scene(
            "shopping", "buy|purchase|price|cost|how much|sale|discount|receipt|refund|size|try on|fit|color|style",
            {"That sounds like a good find! Was it a good price?",
             "Shopping can be fun! Do you usually enjoy it or prefer to buy quickly?",
             "I hope you found what you were looking for. Did you get a good deal?",
             "That's a nice choice! What color or style did you go with?",
             "Shopping decisions are always tricky. Are you happy with your choice?"},
            {"Did you find what you needed?", "Was the service good there?", "Do you usually shop at that store?"}));
        s.push_back(scene("travel",
                          "hotel|reservation|check.?in|check.?out|room|booking|passport|flight|airport|baggage|luggage|"
                          "departure|arrival|gate",
                          {"I hope you have a smooth journey! Where are you heading?",
                           "Travel preparations can be tiring but it's worth it. Are you excited?",
                           "That sounds like a good travel plan. How long will you be staying?",
                           "I hope everything goes well with your reservation. Is this a business or leisure trip?",
                           "Traveling is always an adventure. What are you most looking forward to?"},
                          {"What other places have you visited?", "How was your overall experience there?",
                           "Would you recommend it to others?"}));
        s.push_back(scene("health",
                          "doctor|hospital|pain|sick|hurt|symptom|medicine|prescription|pharmacy|fever|cough|headache|"
                          "feel (?:sick|unwell|terrible|bad)",
                          {"I hope you feel better soon! Have you been resting enough?",
                           "That sounds unpleasant. Did the doctor give you any advice?",
                           "Take care of yourself. Getting enough sleep and water is important.",
                           "Health comes first. I hope the medicine helps you recover quickly.",
                           "Being sick is never fun. Is there someone taking care of you?"},
                          {"Are you feeling any better now?", "What did the doctor recommend?",
                           "Make sure to take it easy and rest."}));
        s.push_back(scene(
            "interview",
            "interview|resume|job opportunity|position|hire|recruiter|career|experience.*work|skill|qualification",
            {"Job interviews can be nerve-wracking. How do you think it went?",
             "That sounds like a great opportunity! What role were you applying for?",
             "I hope your interview went well! What was the most memorable question?",
             "The job search process takes patience. Are you looking at other options too?",
             "That's an interesting career move. What excites you about the role?"}));
        s.push_back(scene("study",
                          "exam|test|study|homework|assignment|grade|course|semester|professor|lecture|school|"
                          "university|college|classroom|lesson|tutor",
                          {"Studying can be tough but it pays off. How is your preparation going?",
                           "Good luck with your studies! What subject are you focusing on?",
                           "I remember being a student — it's busy but rewarding. Do you enjoy learning?",
                           "That sounds like a challenging course. How do you manage your study time?",
                           "Education is a journey. What motivated you to take this course?"}));
        s.push_back(scene(
            "hobby", "hobby|movie|music|book|game|sport|play|watch|listen|read|fun|enjoy|interesting|weekend|free time",
            {"That sounds like a fun activity! How long have you been doing it?",
             "It's great to have hobbies. What do you enjoy most about it?",
             "I'm glad you have something you enjoy! Do you do it often?",
             "That's a nice way to spend your free time. How did you get started?",
             "Having a hobby makes life more colorful. What else do you like to do?"}));
        s.push_back(scene(
            "family",
            "family|mother|father|parent|brother|sister|wife|husband|child|kid|baby|friend|neighbor|roommate|colleague",
            {"That's nice to hear about your {topic}. Family and friends are important.",
             "It sounds like you have a good relationship with your {topic}. That's wonderful.",
             "Tell me more about your {topic}. What are they like?",
             "I'm glad you have supportive people around you. How often do you see them?",
             "The people in our lives shape who we are. What's your favorite memory with them?"}));
        s.push_back(scene("weather",
                          "weather|rain|snow|sunny|cloudy|cold|hot|warm|storm|wind|temperature|outside|season",
                          {"The weather definitely affects our mood. Do you prefer this kind of weather?",
                           "I hope the weather clears up for you. What's your favorite time of year?",
                           "Weather can be so unpredictable lately. Are you used to this climate?",
                           "That sounds pleasant! Do you enjoy spending time outdoors in this weather?",
                           "Every season has its charm. What do you like most about this weather?"}));
        s.push_back(scene("fitness",
                          "gym|exercise|workout|run|jog|swim|yoga|fitness|train|muscle|weight|lift|sport|team|game|"
                          "match|score|practice|coach",
                          {"Staying active is great for health. How often do you work out?",
                           "That's a good habit! How long have you been doing it?",
                           "I admire your dedication to fitness. Do you have any specific goals?",
                           "Exercise is a great way to relieve stress. What's your favorite activity?",
                           "Consistency is key! Do you prefer working out alone or with others?"}));
        s.push_back(scene("pet",
                          "pet|dog|cat|fish|bird|rabbit|animal|puppy|kitten|vet|walk.*dog|feed.*cat|paw|tail|bark|meow",
                          {"Pets are such wonderful companions! What kind is it?", "That's so cute! What is its name?",
                           "Animals bring so much joy to our lives. How did you get your pet?",
                           "I bet your pet is adorable! What's its personality like?",
                           "Having a pet is a big responsibility but so rewarding. How old is it?"}));
        s.push_back(
            scene("commute",
                  "traffic|drive|car|bus|subway|metro|taxi|uber|bike|commute|ride|traffic jam|parking|highway|road",
                  {"Commuting can be a daily challenge. How long does it usually take you?",
                   "Traffic can be really frustrating. Do you listen to anything during your commute?",
                   "I hope your commute wasn't too bad today. What's your usual way of getting around?",
                   "That sounds convenient. Do you prefer driving or taking public transport?",
                   "The daily commute is a good time to catch up on podcasts or music. What do you do?"}));
        s.push_back(scene("tech",
                          "phone|computer|laptop|app|download|update|software|wifi|internet|connection|battery|screen|"
                          "camera|gadget|device|tech",
                          {"Technology makes life easier, doesn't it? What device do you use most?",
                           "That sounds like a handy feature! How did you discover it?",
                           "I always find tech topics interesting. Are you generally into gadgets?",
                           "That's good to know! Is it easy to use?",
                           "Technology changes so fast. Have you tried any other similar products?"}));
        return s;
    }();
    return table;
}

// A conversation topic. voiceRespond answers with its replies when at least two of its keywords
// appear, checking topics in table order.
struct Topic {
    std::vector<std::string> keywords;
    Replies replies;
};

const std::vector<Topic>& topics() {
    // A multi-word keyword such as "go to" counts as one hit. "exercise" and "cold" each sit in
    // two topics, and the topic listed earlier is checked first.
    static const std::vector<Topic> table = {
        {{"travel", "trip", "vacation", "visit", "go to", "flight", "hotel", "airport", "train", "bus", "tourist",
          "journey", "abroad", "overseas", "beach", "mountain"},
         {"That sounds like a great travel experience! Where did you go?",
          "Traveling is always exciting. What was your favorite part?",
          "I love hearing about trips! What did you enjoy most?"}},
        {{"work", "job", "company", "office", "colleague", "boss", "meeting", "project", "promotion", "salary",
          "career", "interview", "resume", "hire", "fire", "business", "client"},
         {"How's work going these days?", "That's interesting about your job. What do you do exactly?",
          "Work can be challenging. What's the best part of your job?"}},
        {{"school", "class", "teacher", "student", "exam", "test", "homework", "assignment", "grade", "study", "lesson",
          "course", "university", "college", "semester", "degree", "major", "graduate"},
         {"How are your studies going?", "School can be busy! What subject do you enjoy most?",
          "That sounds like an interesting academic experience. Tell me more."}},
        {{"food", "eat", "cook", "restaurant", "dinner", "lunch", "breakfast", "taste", "delicious", "recipe", "dish",
          "meal", "kitchen", "hungry", "thirsty", "drink", "coffee", "tea"},
         {"That sounds delicious! Is that something you cook often?",
          "Food is a great topic! What other dishes do you like?",
          "I love trying new foods. What's the best thing you've eaten lately?"}},
        {{"family", "mother", "father", "parent", "brother", "sister", "son", "daughter", "wife", "husband", "child",
          "baby", "home", "house", "relative", "cousin", "aunt", "uncle", "grandparent"},
         {"Family is so important. Tell me more about them.",
          "That's nice to hear about your family. How often do you see them?",
          "Family stories are the best. What else can you share?"}},
        {{"hobby",    "music", "song", "movie", "film", "book",  "read", "game",   "play",  "sport",
          "exercise", "run",   "walk", "dance", "draw", "paint", "sing", "guitar", "piano", "photo"},
         {"That's a great hobby! How did you get into it?",
          "Hobbies make life more interesting. How long have you been doing that?",
          "I'd love to hear more about your hobby. What do you enjoy about it?"}},
        {{"health", "sick", "ill", "doctor", "hospital", "medicine", "pain", "hurt", "exercise", "diet", "sleep",
          "rest", "fit", "strong", "disease", "cold", "fever", "headache"},
         {"Your health comes first. Are you feeling better now?",
          "That sounds concerning. Have you seen a doctor about it?",
          "I hope you're taking care of yourself. What have you tried?"}},
        {{"weather", "rain", "sunny", "cloudy", "cold", "hot", "warm", "snow", "wind", "storm", "temperature", "season",
          "spring", "summer", "autumn", "winter", "forecast"},
         {"The weather really affects our mood, doesn't it?",
          "I hope the weather improves for you. What's your favorite season?",
          "Weather is always a good topic for conversation. Do you prefer hot or cold?"}},
    };
    return table;
}

// Mood words, matched by any_words as whole words or with an inflection ending. A message with
// words from both lists gets neither mood reply.
const std::vector<std::string> kPositive = {
    "happy",   "glad",      "love",      "great",   "wonderful", "amazing",     "beautiful", "enjoy",     "good",
    "nice",    "fantastic", "excellent", "perfect", "fun",       "interesting", "exciting",  "delicious", "pretty",
    "awesome", "cool",      "fine",      "better",  "best",      "proud",       "grateful",  "blessed",   "hopeful"};
const std::vector<std::string> kNegative = {
    "sad",   "angry",   "tired",  "bored",  "bad",     "terrible", "awful",      "hate",    "dislike",
    "upset", "worried", "afraid", "scared", "nervous", "stressed", "frustrated", "annoyed", "sick",
    "pain",  "hurt",    "lonely", "regret", "miss",    "cry",      "depressed",  "anxious"};

// True when any word of the list appears in m, either as it stands or with an ending such as s, ed
// or ing.
bool any_words(const std::string& m, const std::vector<std::string>& words) {
    for (const auto& w : words)
        if (contains_words(m, w, true)) return true;
    return false;
}

// The first table key found in m as a whole word or phrase picks the reply. contains_words is
// called here without its inflection argument.
std::optional<std::string> keyword_layer(Rng& rng, const std::string& m) {
    for (const auto& row : keywords())
        if (contains_words(m, row.key)) return pick(rng, row.replies);
    return std::nullopt;
}

// The opening is the first three history texts joined by spaces, and the first scene matching it
// owns the conversation. A message that also matches gets a scene reply; one that does not gets a
// follow-up; without follow-ups the layer gives nothing and tries no later scene. Example: after
// the opening "A table for 2, please", "the menu looks great" gets a food reply and "yes" gets a
// food follow-up.
std::optional<std::string> scene_layer(Rng& rng, const std::vector<ChatMessage>& history, const std::string& m) {
    if (history.empty()) return std::nullopt;
    std::string start;
    for (size_t i = 0; i < history.size() && i < 3; ++i) start += (i ? " " : "") + history[i].text;
    for (const auto& s : scenes()) {
        if (!s.pattern.test(start)) continue;
        // The {topic} placeholder becomes "family"; replies without it come back unchanged.
        if (s.pattern.test(m)) return replace_all(pick(rng, s.replies), "{topic}", "family");
        if (!s.follow_ups.empty()) return pick(rng, s.follow_ups);
        return std::nullopt;
    }
    return std::nullopt;
}

// Verbs after "I" that the sentence patterns answer with the rest of the sentence ("I think the
// book is boring" -> "What makes you think the book is boring?"); the verb alone would make a
// reply that does not fit ("Tell me more about why you think.").
bool sentence_pattern_verb(const std::string& verb) {
    // Lowercased before the lookup, so a capitalised "Think" at the start of a sentence still
    // counts. The set holds every verb that sentence_layer's patterns name right after "i".
    static const std::set<std::string> verbs = {
        "feel",     "think",    "like",     "love",    "enjoy",   "hate",     "dislike",    "have",       "want",
        "went",     "bought",   "saw",      "watched", "read",    "played",   "visited",    "met",        "tried",
        "started",  "finished", "learned",  "cooked",  "made",    "found",    "lost",       "won",        "built",
        "wrote",    "heard",    "took",     "gave",    "got",     "left",     "moved",      "changed",    "stopped",
        "joined",   "helped",   "called",   "sent",    "showed",  "told",     "asked",      "answered",   "opened",
        "closed",   "brought",  "caught",   "chose",   "drove",   "fell",     "flew",       "grew",       "hid",
        "held",     "kept",     "knew",     "led",     "paid",    "ran",      "sold",       "sang",       "sat",
        "slept",    "spoke",    "spent",    "stood",   "swam",    "taught",   "thought",    "understood", "woke",
        "work",     "live",     "study",    "play",    "write",   "cook",     "run",        "swim",       "sing",
        "dance",    "walk",     "talk",     "eat",     "drink",   "sleep",    "practice",   "teach",      "learn",
        "drive",    "travel",   "exercise", "train",   "agree",   "disagree", "understand", "see",        "know",
        "remember", "forgot",   "hope",     "wish",    "believe", "guess",    "suppose"};
    return verbs.count(ascii_lower(verb)) > 0;
}

std::optional<std::string> analysis_layer(Rng& rng, const std::string& message) {
    TaggedText t(message);
    // "I" followed by a verb of its own (not "am", "can", "do": they carry no topic).
    for (const auto& match : t.match("i #Verb")) {
        const Term& verb = t.terms()[match.last];
        if (verb.text.empty() || verb.tags.has(Tag::Copula) || verb.tags.has(Tag::Auxiliary) ||
            verb.tags.has(Tag::Modal))
            continue;
        if (sentence_pattern_verb(verb.text)) break;
        std::string v = verb.text;
        auto phrases = t.match("i #Verb #Determiner? #Noun");
        // The noun phrase is the first one anywhere in the text, not necessarily the one after
        // this verb. Without any noun phrase, the reply asks about the verb alone.
        if (phrases.empty()) return "What do you think about " + v + "?";
        std::string p = t.text(phrases.front());
        if (p.size() > 1 && (p[0] == 'I' || p[0] == 'i') && !alnum(p[1])) p = std::string(trim(p.substr(1)));
        return pick(rng, {"Tell me more about why you " + v + ".", "How did you come to " + v + "?",
                          "What do you think about " + p + "?"});
    }
    // Reached when no "I" verb answered. "this is boring", with "boring" tagged as an adjective,
    // can give "What makes it boring?".
    if (auto ms = t.match("(it|this|that) is #Adjective"); !ms.empty()) {
        auto adj = t.words_with(Tag::Adjective, ms.front());
        if (!adj.empty()) {
            // The last adjective in the first match is the one echoed.
            const std::string& a = adj.back();
            return pick(rng, {"What makes it " + a + "?", "Can you describe more why it's " + a + "?",
                              "How do you feel about it being " + a + "?"});
        }
    }
    if (auto ms = t.match("i have #Noun"); !ms.empty()) {
        auto nouns = t.words_with(Tag::Noun, ms.front());
        if (!nouns.empty()) {
            const std::string& o = nouns.back();
            return pick(rng, {"How long have you had " + o + "?", "Tell me more about your " + o + ".",
                              "That sounds interesting. What kind of " + o + " is it?"});
        }
    }
    // A question that fits none of the patterns above gets a reply that asks the question back.
    if (t.hasQuestion())
        return pick(
            rng, {"That's a thoughtful question. What's your own take on it?", "I'd love to hear your thoughts first.",
                  "Interesting question! What made you think of that?"});
    return std::nullopt;
}

// Runs on the trimmed, lowercased message, so every pattern is written in lowercase. The first
// pattern that matches answers, so order matters: went_to comes before went, and my_is before
// x_is. Most replies echo the captured rest of the sentence through tail.
std::optional<std::string> sentence_layer(Rng& rng, const std::string& m) {
    static const Regex im("\\bi'?m\\s+(.+)");
    static const Regex feel("\\bi\\s+feel\\s+(.+)");
    static const Regex think("\\bi\\s+think\\s+(.+)");
    static const Regex like("\\bi\\s+(?:like|love|enjoy)\\s+(.+)");
    static const Regex dislike("\\bi\\s+(?:don't like|hate|dislike)\\s+(.+)");
    static const Regex have("\\bi\\s+(?:have|have got|'ve)\\s+(.+)");
    static const Regex want("\\bi\\s+(?:want|would like|'d like)\\s+(.+)");
    static const Regex went_to("\\bi\\s+went\\s+to\\s+(.+)");
    static const Regex went("\\bi\\s+went\\s+(.+)");
    static const Regex past(
        "\\bi\\s+(bought|saw|watched|read|played|visited|met|tried|started|finished|learned|cooked|made|found|lost|"
        "won|built|wrote|heard|took|gave|got|left|moved|changed|stopped|joined|helped|called|sent|showed|told|asked|"
        "answered|opened|closed|brought|caught|chose|drove|fell|flew|grew|hid|held|kept|knew|led|paid|ran|sold|sang|"
        "sat|slept|spoke|spent|stood|swam|taught|thought|understood|woke)\\s+(.+)");
    static const Regex my_is("\\bmy\\s+(\\w+)\\s+is\\s+(.+)");
    static const Regex x_is("\\b(\\w+)\\s+is\\s+(.+)");
    static const Regex i_do(
        "\\bi\\s+(work|live|study|play|read|write|cook|run|swim|sing|dance|walk|talk|eat|drink|sleep|practice|teach|"
        "learn|drive|travel|exercise|train)\\s+(.+)");
    static const Regex its("\\bit'?s\\s+(.+)");
    static const Regex there("\\bthere\\s+(?:is|are)\\s+(.+)");
    static const Regex do_you("do\\s+you\\s+(.+)\\?");
    static const Regex can_you("can\\s+you\\s+(.+)\\?");
    static const Regex yes_no("\\b(is|are|was|were|does|did|have|has|had)\\s+\\w+\\s+.+\\?");
    static const Regex i_verb(
        "\\bi\\s+(agree|disagree|understand|see|know|remember|forgot|hope|wish|believe|guess|suppose)\\b");

    // The apostrophe is optional, so "im tired" counts the same as "i'm tired".
    if (auto f = im.find(m)) {
        std::string x = tail(f->group(1));
        static const std::vector<std::string> feelings = {"happy",   "sad",   "tired", "glad",     "sorry",   "excited",
                                                          "nervous", "angry", "bored", "confused", "worried", "sick",
                                                          "fine",    "good",  "great", "bad"};
        bool feeling = false;
        // A feeling word anywhere inside the echoed text, even as part of a longer word, selects
        // the feeling replies. "i'm so tired." gives x = "so tired" and, for example, "How long
        // have you been feeling so tired?".
        for (const auto& w : feelings) feeling = feeling || x.find(w) != std::string::npos;
        if (feeling)
            return pick(rng, {"How long have you been feeling " + x + "?", "What do you think made you feel " + x + "?",
                              "Is there anything that helps when you feel " + x + "?"});
        return pick(rng, {"How long have you been " + x + "?", "What made you decide to be " + x + "?",
                          "Tell me more about being " + x + "."});
    }
    // Only reached when the text holds no "i'm". "i feel really tired" can ask "Why do you feel
    // really tired?".
    if (auto f = feel.find(m)) {
        std::string x = tail(f->group(1));
        return pick(rng, {"Why do you feel " + x + "?", "How long have you felt that way?",
                          "What happened that made you feel " + x + "?"});
    }
    if (auto f = think.find(m)) {
        std::string x = tail(f->group(1));
        return pick(rng, {"That's interesting. What makes you think " + x + "?", "Have you always thought that?",
                          "What experiences led you to think " + x + "?"});
    }
    // Also takes love and enjoy; "i enjoy hiking." echoes "hiking" without its full stop.
    if (auto f = like.find(m)) {
        std::string x = tail(f->group(1));
        return pick(rng, {"What do you like most about " + x + "?", "How did you discover " + x + "?",
                          "How long have you been into " + x + "?"});
    }
    // "i don't like tea" reaches this pattern because like needs "like" directly after "i".
    if (auto f = dislike.find(m)) {
        std::string x = tail(f->group(1));
        return pick(
            rng, {"Why don't you like " + x + "?", "Was there a particular experience that made you dislike " + x + "?",
                  "What would make " + x + " better for you?"});
    }
    // Echoes what follows "have": "i have two sisters" can give "How did you get two sisters?".
    if (auto f = have.find(m)) {
        std::string x = tail(f->group(1));
        return pick(rng, {"How long have you had " + x + "?", "That sounds interesting. Tell me more about " + x + ".",
                          "How did you get " + x + "?"});
    }
    // "i would like a coffee" lands here because like needs "like" directly after "i"; x becomes
    // "a coffee".
    if (auto f = want.find(m)) {
        std::string x = tail(f->group(1));
        return pick(rng, {"What would getting " + x + " mean to you?", "Why do you want " + x + "?",
                          "What's stopping you from getting " + x + "?"});
    }
    // went_to must come before went, or "i went to the park" would echo "to the park" as in "How
    // was to the park?".
    if (auto f = went_to.find(m)) {
        std::string x = tail(f->group(1));
        return pick(
            rng, {"How was " + x + "?", "What did you do at " + x + "?", "Would you recommend " + x + " to others?"});
    }
    // Other "i went" sentences: "i went shopping" can ask "How often do you go shopping?".
    if (auto f = went.find(m)) {
        std::string x = tail(f->group(1));
        return pick(rng, {"How was " + x + "?", "How often do you go " + x + "?", "Do you enjoy " + x + "?"});
    }
    // Verbs that also appear in i_do, such as "read", are taken here first, because past is
    // checked earlier.
    if (auto f = past.find(m)) {
        static const std::map<std::string, Replies> by_verb = {
            {"bought", {"Nice! Where did you buy it?", "Was it a good price?", "What made you decide to buy it?"}},
            {"saw", {"What did you think of it?", "Was it as expected?", "Would you recommend it?"}},
            {"watched", {"How was it?", "What did you like about it?", "Would you watch it again?"}},
            {"read", {"How was the book?", "What was your favorite part?", "Would you recommend it to others?"}},
            {"visited", {"How was it there?", "What was the highlight?", "Would you go again?"}},
            {"tried", {"How did it go?", "Was it what you expected?", "Would you try it again?"}},
            {"played", {"How was it?", "Do you play often?", "Did you enjoy it?"}},
            {"cooked", {"How did it turn out?", "Was it your first time making that?", "Would you make it again?"}},
            {"made", {"How did it turn out?", "Was it difficult to make?", "Are you happy with the result?"}},
            {"met", {"How was the meeting?", "Was it planned or unexpected?", "How did it go?"}},
        };
        static const Replies other = {"That sounds interesting. Tell me more about it.", "How was the experience?",
                                      "What happened next?"};
        auto it = by_verb.find(f->group(1));
        // Builds two sentences: a reply for the verb (or a general one for verbs missing from
        // by_verb), then one naming the object. "i bought a new phone" can give "Was it a good
        // price? What about a new phone?", with the determiner kept.
        std::string obj = the(tail(f->group(2)));
        return pick(rng, it != by_verb.end() ? it->second : other) + " " +
               pick(rng, {"What about " + obj + "?", "Tell me more about " + obj + "."});
    }
    // my_is comes before x_is, so "my brother is tall" talks about "your brother" rather than
    // "brother".
    if (auto f = my_is.find(m)) {
        std::string thing = f->group(1), desc = tail(f->group(2));
        return pick(rng,
                    {"Tell me more about your " + thing + ".", "Why do you say your " + thing + " is " + desc + "?",
                     "How long has your " + thing + " been like that?"});
    }
    // Takes any word before "is", so "the weather is nice" asks about "weather". Words of two
    // letters or fewer and the listed pronouns are skipped, and the later patterns then still get
    // their turn.
    if (auto f = x_is.find(m)) {
        static const std::vector<std::string> skip = {"he", "she", "it", "this", "that", "there", "here"};
        std::string person = f->group(1);
        if (person.size() > 2 && std::find(skip.begin(), skip.end(), person) == skip.end()) {
            std::string trait = tail(f->group(2));
            return pick(rng, {"Why do you say " + person + " is " + trait + "?", "Tell me more about " + person + ".",
                              "How long have you known " + person + "?"});
        }
    }
    // Builds two sentences, one about the habit and one about its object: "i play the piano" can
    // give "How often do you play? Tell me about the piano.".
    if (auto f = i_do.find(m)) {
        std::string verb = f->group(1), obj = tail(f->group(2));
        return pick(rng, {"How often do you " + verb + "?", "How long have you been " + verb + "ing?",
                          "What do you enjoy about " + verb + "ing?"}) +
               " " + pick(rng, {"Tell me about " + the(obj) + ".", "What about " + obj + " interests you?"});
    }
    // Reached only when nothing above matched; the text after "it's" or "its" is echoed as if it
    // were an adjective.
    if (auto f = its.find(m)) {
        std::string adj = tail(f->group(1));
        return pick(rng,
                    {"What makes it " + adj + "?", "Can you describe more about it?", "How does that make you feel?"});
    }
    // Echoes what exists: "there are many parks here" can give "Tell me more about many parks
    // here.".
    if (auto f = there.find(m)) {
        std::string x = tail(f->group(1));
        return pick(rng, {"Tell me more about " + x + ".", "How do you feel about " + x + "?", "What else is there?"});
    }
    // Needs a literal "?" after the captured text. The capture is only trimmed, not passed through
    // tail.
    if (auto f = do_you.find(m)) {
        std::string x = std::string(trim(f->group(1)));
        return pick(rng, {"That's a good question. What about you — do you " + x + "?",
                          "I think it depends. Do you " + x + " often?",
                          "I'd like to hear your answer first. Do you " + x + "?"});
    }
    // A request to the partner; like do_you, it needs a literal "?".
    if (auto f = can_you.find(m)) {
        std::string x = tail(f->group(1));
        return pick(
            rng, {"I can try! What would you like me to " + x + "?", "That's an interesting request. Why do you ask?",
                  "I'd be happy to help. What specifically about " + x + "?"});
    }
    // An auxiliary, a word and more, ending in "?", such as "is it open today?", gets a generic
    // reply that asks the question back.
    if (yes_no.test(m))
        return pick(rng, {"That's a good question. What do you think?", "I'm not sure. What's your take on it?",
                          "Why do you ask that?"});
    // Verbs here take no object. Those without a by_verb entry (forgot, believe, guess, suppose)
    // get "Tell me more about that.".
    if (auto f = i_verb.find(m)) {
        static const std::map<std::string, Replies> by_verb = {
            {"agree",
             {"What do you agree with specifically?", "Why do you agree?",
              "Interesting. Tell me more about your view."}},
            {"disagree", {"Why do you disagree?", "What would change your mind?", "I see. What makes you say that?"}},
            {"understand", {"I'm glad you understand. What made it clear?", "Good! What was the most helpful part?"}},
            {"see", {"What do you see?", "Tell me more about what you mean."}},
            {"know", {"How do you know?", "That's good. What else do you know about it?"}},
            {"remember", {"What do you remember about it?", "Memory is interesting. Why does that stick with you?"}},
            {"hope",
             {"I hope so too! What are you hoping for?",
              "That's a good thing to hope for. Any plans to make it happen?"}},
            {"wish", {"What would make that wish come true?", "Why do you wish for that?"}},
        };
        auto it = by_verb.find(f->group(1));
        return it != by_verb.end() ? pick(rng, it->second) : std::string("Tell me more about that.");
    }
    return std::nullopt;
}

}  // namespace

// Finds phrase in text, bounded on both sides by a non-alphanumeric ASCII character or the end of
// the text. With inflected, a phrase followed directly by s, es, d, ed or ing and then a boundary
// also counts. "cat" is found in "my cat's toy" and, with inflected, in "two cats", but never in
// "category". An empty phrase is never found.
bool contains_words(const std::string& text, const std::string& phrase, bool inflected) {
    if (phrase.empty()) return false;
    // The search advances one character at a time, so a rejected occurrence does not hide a later
    // or overlapping one.
    for (size_t i = text.find(phrase); i != std::string::npos; i = text.find(phrase, i + 1)) {
        if (i > 0 && alnum(text[i - 1])) continue;
        size_t end = i + phrase.size();
        if (end == text.size() || !alnum(text[end])) return true;
        if (!inflected) continue;
        // Only one ending is allowed, and it must be followed by a boundary: "walks" and "walked"
        // match "walk", but "walkers" does not.
        for (const char* suffix : {"s", "es", "d", "ed", "ing"}) {
            std::string_view sfx(suffix);
            if (text.compare(end, sfx.size(), sfx) == 0 &&
                (end + sfx.size() == text.size() || !alnum(text[end + sfx.size()])))
                return true;
        }
    }
    return false;
}

// Answers a learner's chat message by trying the rule layers in a fixed order and returning the
// first reply. The order is: table keywords, the conversation's scene, tagger analysis, sentence
// patterns, short-message prompts, mood, topics, plans, past events, opinions, experiences,
// questions, and finally length-based and general replies. Every path ends in a string.
std::string voiceRespond(Rng& rng, const std::vector<ChatMessage>& history, const std::string& message) {
    // Every layer except the analysis layer sees m, which is trimmed and lowercased; n counts its
    // whitespace-separated words.
    const std::string m = trim_lower(message);
    size_t n = 0;
    {
        std::istringstream words(m);
        for (std::string w; words >> w;) ++n;
    }
    // A matching table keyword outranks every other layer, the scene included.
    if (auto r = keyword_layer(rng, m)) return *r;
    if (auto r = scene_layer(rng, history, m)) return *r;
    try {
        // This is the only layer that gets the message as typed rather than the lowercased m.
        if (auto r = analysis_layer(rng, message)) return *r;
    } catch (const std::exception&) {
        // The tagger could not read the text: the sentence patterns take over.
    }
    // Sentence patterns need at least three words: "i like tea" qualifies, "love tea" does not.
    if (n >= 3)
        if (auto r = sentence_layer(rng, m)) return *r;
    // Applies to two words or fewer and under ten characters. "ok thanks" (9 characters) gets a
    // prompt to say more, while "wonderful day" (13 characters) goes on to the mood check.
    if (n <= 2 && m.size() < 10)
        return pick(rng, {"Could you tell me a bit more about that?", "I'd love to hear more. Please go on.",
                          "That's a good start! Can you expand on that?", "Tell me more about what you mean.",
                          "Short and sweet! Want to tell me more?"});
    // A message with words from both lists, such as "happy but tired", gets no mood reply and
    // moves on to the topics.
    bool positive = any_words(m, kPositive), negative = any_words(m, kNegative);
    if (positive && !negative)
        return pick(rng, {"That's great to hear! What made you feel that way?",
                          "I'm glad things are going well! Tell me more about it.",
                          "That sounds wonderful! Can you share more details?",
                          "It's always nice to hear positive news. What else can you tell me?",
                          "That's awesome! How did that come about?"});
    // Negative mood alone gets a sympathetic reply.
    if (negative && !positive)
        return pick(rng, {"I'm sorry to hear that. Do you want to talk about it?",
                          "That sounds tough. How are you handling it?",
                          "I understand how you feel. Is there anything that helps?",
                          "That must be difficult. What do you think caused it?",
                          "I'm here to listen. Take your time and tell me more."});
    // Two keyword hits, inflections included, pick a topic, and the first topic in table order to
    // reach two wins. "hotels near the airport" hits hotel and airport, so travel answers if no
    // earlier layer did.
    for (const auto& topic : topics()) {
        int hits = 0;
        for (const auto& k : topic.keywords) hits += contains_words(m, k, true) ? 1 : 0;
        if (hits >= 2) return pick(rng, topic.replies);
    }
    // Plans are checked before the past-tense words, so "i will do what i did" gets a plan reply.
    static const Regex plans("\\b(will|going to|gonna|plan to|hope to|want to|would like to|intend to|expect to)\\b");
    if (plans.test(m))
        return pick(rng, {"That sounds like a good plan! What are you most excited about?",
                          "Planning ahead is smart. How did you decide on that?",
                          "That's something to look forward to! When will it happen?",
                          "Great goals! What steps are you taking to achieve that?"});
    // Matches past-tense forms as whole words, including irregular ones such as "went" and "ate".
    static const Regex past(
        "\\b(did|was|were|had|went|saw|ate|took|made|got|said|told|felt|thought|bought|played|visited|finished|started|"
        "graduated|moved|changed|decided|tried|stopped|met|left|came|became|began|broke|built|caught|chose|drove|fell|"
        "found|gave|grew|heard|held|kept|knew|led|lost|paid|put|ran|sold|sent|showed|spent|stood|taught|told|"
        "understood|woke|won|wrote)\\b");
    if (past.test(m))
        return pick(rng,
                    {"That sounds like quite an experience! How did it go?", "Interesting! What did you learn from it?",
                     "Thanks for sharing that. How did you feel about it afterward?",
                     "That must have been memorable. Would you do it again?"});
    static const Regex opinion("\\b(i think|i believe|i feel|in my opinion|personally|i guess|i suppose|i reckon)\\b");
    if (opinion.test(m))
        return pick(rng, {"That's a thoughtful perspective. What makes you think that way?",
                          "I appreciate you sharing your opinion. Why do you feel that way?",
                          "That's an interesting point. Have you always felt that way?",
                          "Good point! What experiences led you to that conclusion?"});
    static const Regex experience(
        "\\b(i have|i've|i have never|i have always|i used to|when i was|i remember|my experience)\\b");
    if (experience.test(m))
        return pick(rng, {"That's a valuable experience. How has it shaped you?",
                          "Thanks for sharing your experience. What was the most memorable part?",
                          "Every experience teaches us something. What did you take away from it?",
                          "That sounds meaningful. How long did it last?"});
    // Only a message ending in "?" reaches these replies. A question word anywhere picks one of
    // the four; otherwise the single fixed reply is used.
    if (!m.empty() && m.back() == '?') {
        static const Regex question(
            "\\b(what|where|when|why|how|who|which|do|does|did|is|are|was|were|can|could|will|would|shall|should|may|"
            "might)\\b");
        if (question.test(m))
            return pick(rng, {"That's an interesting question. What do you think the answer might be?",
                              "I'd love to hear your thoughts on that first.",
                              "Good question! I think it depends on the situation. What's your take?",
                              "Let me think about that. Why do you ask?"});
        return "That's a good question. What do you think?";
    }
    // Replies by word count: more than fifteen words, then more than five, then the general pool
    // for everything shorter.
    if (n > 15)
        return pick(rng, {"Thank you for sharing all that detail. What part of it matters most to you?",
                          "That's a lot to take in! Is there anything specific you'd like to discuss?",
                          "I appreciate you explaining that. How does it make you feel overall?",
                          "Thanks for the thorough explanation. What do you think will happen next?"});
    if (n > 5)
        return pick(
            rng, {"That's interesting! Can you tell me more about that?", "I see. How did that come about?",
                  "That makes sense. What else can you share?", "Thanks for sharing. How long has that been going on?",
                  "I understand. Is that something you enjoy?"});
    // Everything else gets one of ten general replies.
    return pick(rng,
                {"That's interesting! Could you tell me more about that?", "I see. What do you think about it?",
                 "Good point! Is there anything else you'd like to say?", "I understand. How does that make you feel?",
                 "That's a great question! What do you think?", "I agree. Let's continue our conversation.",
                 "Tell me more about your experience.", "That's a good observation. Can you explain further?",
                 "Interesting perspective! What else comes to mind?", "I'm listening. Please go on."});
}

}  // namespace core
