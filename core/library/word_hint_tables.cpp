/*
 * Holds three fixed tables for memory hints: roots with a meaning and example words, suffixes with
 * a label and a short hint, and confusable word pairs. Each function builds its table once, on
 * first call, as a function-local static; C++ makes that first initialization thread-safe. Every
 * later call returns a reference to the same vector. All strings are literals, so the `const
 * char*` pointers stay valid for the life of the program.
 */
#include "core/library/word_hint_tables.h"

namespace core {

const std::vector<RootHint>& root_hints() {
    // Rows are kept in alphabetical order of root. Callers prefer the earlier of two equally long
    // matching roots, so moving a row can change which hint a word gets. Each root has two or
    // three examples.
    static const std::vector<RootHint> rows = {
        {"act", "行动", {"action", "react", "active"}},
        {"aud", "听", {"audio", "audience", "auditorium"}},
        {"auto", "自己", {"automatic", "automobile"}},
        {"bio", "生命", {"biology", "biography", "antibiotic"}},
        {"cap", "头、取", {"capital", "captain", "capture"}},
        {"ced", "走", {"proceed", "succeed", "exceed"}},
        {"cent", "百", {"century", "percent"}},
        {"chron", "时间", {"chronic", "synchronize"}},
        {"civi", "公民", {"civil", "civilization"}},
        {"claim", "喊", {"exclaim", "proclaim"}},
        {"clar", "清楚", {"declare", "clarify"}},
        {"cogn", "知道", {"recognize", "cognitive"}},
        {"corp", "身体", {"corporate", "incorporate"}},
        {"cred", "相信", {"credit", "incredible"}},
        {"dict", "说", {"dictate", "predict", "dictionary"}},
        {"duc", "引导", {"produce", "reduce", "introduce"}},
        {"equi", "相等", {"equal", "equity", "equivalent"}},
        {"fact", "做", {"factory", "factor", "manufacture"}},
        {"fer", "带来", {"transfer", "refer", "conference"}},
        {"fid", "信任", {"confident", "fidelity"}},
        {"fin", "结束", {"finish", "final", "define"}},
        {"flex", "弯曲", {"flexible", "reflect"}},
        {"form", "形状", {"reform", "transform", "uniform"}},
        {"gen", "产生", {"generate", "gene", "general"}},
        {"graph", "写", {"geography", "photograph"}},
        {"ject", "投掷", {"project", "reject", "inject"}},
        {"lect", "选", {"select", "collect", "elect"}},
        {"leg", "法律", {"legal", "legislate"}},
        {"log", "语言", {"logic", "dialogue", "apologize"}},
        {"manu", "手", {"manual", "manufacture"}},
        {"mem", "记忆", {"memory", "memorial", "remember"}},
        {"min", "小", {"minimum", "minor", "minute"}},
        {"miss", "发送", {"mission", "missile", "dismiss"}},
        {"mit", "送", {"submit", "permit", "commit"}},
        {"mob", "移动", {"mobile", "automobile"}},
        {"mort", "死", {"mortal", "immortal", "mortgage"}},
        {"nat", "出生", {"nature", "nation", "native"}},
        {"nov", "新", {"novel", "innovate", "renovate"}},
        {"opt", "选择", {"option", "adopt", "optical"}},
        {"path", "感情", {"sympathy", "pathetic", "pathology"}},
        {"ped", "脚", {"pedestrian", "pedal", "expedition"}},
        {"pend", "悬挂", {"depend", "suspend", "independent"}},
        {"phon", "声音", {"telephone", "symphony", "microphone"}},
        {"port", "携带", {"report", "export", "transport"}},
        {"pos", "放置", {"position", "compose", "dispose"}},
        {"press", "压", {"express", "impress", "compress"}},
        {"prim", "第一", {"primary", "prime", "primitive"}},
        {"psych", "心灵", {"psychology", "psychic"}},
        {"rupt", "打破", {"corrupt", "erupt", "interrupt"}},
        {"scrib", "写", {"describe", "prescribe", "subscribe"}},
        {"sect", "切", {"section", "dissect", "intersect"}},
        {"sens", "感觉", {"sense", "sensitive", "sensation"}},
        {"sequ", "跟随", {"sequence", "consequence"}},
        {"serv", "服务", {"serve", "reserve", "observe"}},
        {"sign", "标记", {"signal", "design", "assign"}},
        {"soci", "同伴", {"social", "society", "associate"}},
        {"spec", "看", {"special", "inspect", "respect"}},
        {"spir", "呼吸", {"spirit", "inspire", "respire"}},
        {"struct", "建造", {"structure", "construct", "destroy"}},
        {"tact", "触", {"contact", "intact", "tactile"}},
        {"temp", "时间", {"temporary", "contemporary"}},
        {"tend", "伸展", {"extend", "attend", "intend"}},
        {"terr", "土地", {"territory", "terrain", "terrestrial"}},
        {"tract", "拉", {"attract", "extract", "contract"}},
        {"vac", "空", {"vacuum", "vacant", "vacation"}},
        {"val", "价值", {"value", "valid", "evaluate"}},
        {"ven", "来", {"event", "prevent", "invent"}},
        {"vid", "看", {"video", "visible", "evidence"}},
        {"voc", "声音", {"voice", "vocal", "advocate"}},
        {"volv", "转", {"revolve", "evolve", "involve"}},
    };
    // The reference stays valid for the whole run, so callers may keep it.
    return rows;
}

const std::vector<SuffixHint>& suffix_hints() {
    // Order decides the match, since the first suffix a word ends with applies. "helpfulness"
    // matches "ness" (third) before "ful" (sixth). "ed" comes last, so a word ending in "ed" gets
    // that hint only when nothing earlier fits.
    static const std::vector<SuffixHint> rows = {
        {"tion", "名词后缀 -tion", "动词变名词"},     {"ment", "名词后缀 -ment", "动词变名词"},
        {"ness", "名词后缀 -ness", "形容词变名词"},   {"able", "形容词后缀 -able", "动词变形容词"},
        {"less", "形容词后缀 -less", "名词变形容词"}, {"ful", "形容词后缀 -ful", "名词变形容词"},
        {"ly", "副词后缀 -ly", "形容词变副词"},       {"ing", "现在分词 -ing", "动词进行时"},
        {"ed", "过去式 -ed", "动词过去时"},
    };
    // Returned by reference to the one static table, like the other two tables.
    return rows;
}

const std::vector<std::pair<const char*, const char*>>& confusable_pairs() {
    // Holds 18 entries, each of 9 pairs in both orders. A lookup by the first element therefore
    // finds the partner of either word.
    static const std::vector<std::pair<const char*, const char*>> rows = {
        {"affect", "effect"},      {"effect", "affect"},      {"accept", "except"},       {"except", "accept"},
        {"advice", "advise"},      {"advise", "advice"},      {"loose", "lose"},          {"lose", "loose"},
        {"personal", "personnel"}, {"personnel", "personal"}, {"principal", "principle"}, {"principle", "principal"},
        {"quiet", "quite"},        {"quite", "quiet"},        {"than", "then"},           {"then", "than"},
        {"weather", "whether"},    {"whether", "weather"},
    };
    // Returned by reference to the static table, valid for the whole run.
    return rows;
}

}  // namespace core
