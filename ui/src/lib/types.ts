// Records the core sends to the screens. Field names are the core's (snake_case); fields a
// record may lack are optional, because the screens must cope with partial rows.

export interface Word {
  id: number;
  english: string;
  chinese: string;
  phonetic?: string | null;
  part_of_speech?: string | null;
  example_en?: string | null;
  example_cn?: string | null;
  level?: string | null;
  frequency_rank?: number | null;
}

/** A word of the day's new-word list. */
export interface NewWord extends Word {
  total_reviews?: number | null;
  algorithm?: string | null;
}

/** An entry of the due queue: the word with its review columns; new words carry phase "new". */
export interface DueWord extends Word {
  total_reviews?: number | null;
  interval_days?: number | null;
  ease_factor?: number | null;
  repetitions?: number | null;
  phase?: string | null;
  next_review?: string | null;
  is_learned?: number | null;
  algorithm?: string | null;
  /** How many of the word's latest answers in a row were correct (due words only). */
  correct_streak?: number | null;
}

/** The day's new-word allowance: the setting, extra groups granted for the day, words started. */
export interface NewWordAllowance {
  daily: number;
  started_today: number;
  extra: number;
  /** New words still allowed today. */
  allowance: number;
  /** Words never reviewed in the study scope. */
  remaining: number;
}

/** A row of the word library list. */
export interface LibraryWord extends Word {
  is_learned?: number | null;
  interval_days?: number | null;
  total_reviews?: number | null;
  /** 1 when a scheduler took the word out of reviewing. */
  is_blocked?: number | null;
  phase?: string | null;
}

export interface Settings {
  daily_new_words: number;
  daily_review_limit: number;
  tts_enabled: boolean;
  theme: string;
  auto_play_tts: boolean;
}

export interface FullSettings extends Settings {
  tts_speed: number;
  tts_accent: string;
  auto_play_front: boolean;
  auto_play_back: boolean;
  auto_play_times: number;
  ai_api_key: string;
  ai_model: string;
  show_english_def: boolean;
  word_sort: string;
  study_level: string;
}

export interface HomeStats {
  due_count: number;
  new_count: number;
  mastered_count: number;
  total_count: number;
  streak_days: number;
  today_reviewed: number;
  today_correct: number;
  today_incorrect: number;
}

export interface DailyTask {
  key: string;
  title: string;
  done: number;
  target: number;
  href: string;
  unit: string;
}

export interface DailyTasks {
  date: string;
  completed: number;
  total: number;
  percent: number;
  checked_in: boolean;
  perfect_checkin: boolean;
  streak_days: number;
  tasks: DailyTask[];
}

export interface NotificationCheck {
  due_today: number;
  should_remind: boolean;
}

export type PlanStatus = "active" | "completed" | "skipped" | "postponed";
export type PlanTone = "red" | "blue" | "amber" | "emerald" | "purple";

/** One item of the day's study plan, with the learner's mark applied. */
export interface PlanItem {
  key: string;
  title: string;
  desc: string;
  href: string;
  count: number;
  done: boolean;
  priority: number;
  tone: PlanTone;
  status: PlanStatus;
  /** The learner's mark, or "" without one. */
  manual_status: "" | Exclude<PlanStatus, "active">;
}

export interface PlanAchievement {
  key: string;
  title: string;
  earned: boolean;
}

export interface PlanSummary {
  total: number;
  completed: number;
  skipped: number;
  postponed: number;
  active: number;
  auto_completed: number;
  percent: number;
  perfect: boolean;
  streak_days: number;
  achievements: PlanAchievement[];
  message: string;
}

export type PressureLevel = "low" | "medium" | "high";

export interface ReportAction {
  title: string;
  desc: string;
  href: string;
  tone: PlanTone;
}

export interface AlgorithmOverview {
  total: number;
  avg_reviews: number;
  avg_interval_days: number;
}

/** The learning report: today's counters, tomorrow's pressure, the library and the day's plan. */
export interface LearningReport {
  date: string;
  today: {
    reviewed: number;
    correct: number;
    incorrect: number;
    accuracy: number;
    new_words: number;
    streak_days: number;
  };
  tomorrow: {
    due: number;
    overdue: number;
    review_limit: number;
    pressure_level: PressureLevel;
    pressure_percent: number;
  };
  library: { total: number; mastered: number; due_now: number; wrong_words: number; stubborn_words: number };
  algorithms: Record<string, AlgorithmOverview>;
  due_preview: DueWord[];
  plan: PlanItem[];
  plan_summary: PlanSummary;
  next_step: PlanItem | null;
  suggestions: string[];
  actions: ReportAction[];
}

export interface PlanStatusUpdate {
  success: true;
  date: string;
  /** Today's marks, by plan item key. */
  items: Record<string, Exclude<PlanStatus, "active">>;
  report: LearningReport;
}

export interface PlanReset {
  success: true;
  report: LearningReport;
}

export interface DailyReport {
  report: string;
}

/** Reviews made some days after the word's previous review: measured and predicted recall. */
export interface CurvePoint {
  label: string;
  from: number;
  /** null for the open last bucket. */
  to: number | null;
  mean_days: number;
  reviews: number;
  recalled: number;
  measured_pct: number;
  predicted_pct: number;
}

export interface ForgettingCurve {
  enough: boolean;
  min_reviews: number;
  reviews: number;
  stability: number;
  points: CurvePoint[];
}

export interface ForecastDay {
  date: string;
  due: number;
  over_limit: boolean;
}

export interface PressureForecast {
  limit: number;
  days: ForecastDay[];
  total: number;
  peak: number;
  over_days: number;
  average: number;
  advice: string;
}

export interface TrendDay {
  date: string;
  expected_reviews: number;
  expected_accuracy: number | null;
}

export interface TrendPrediction {
  enough: boolean;
  min_days: number;
  history_days: number;
  days: TrendDay[];
}

/** The scheduler's verdict after one answer (either scheduler fills these fields). */
export interface SchedulerResult {
  phase?: string | null;
  memory_durability?: number | null;
  interval_days?: number | null;
  interval_minutes?: number | null;
  is_leech?: boolean | null;
  next_review_date?: string | null;
  success?: boolean;
  next_interval?: number;
}

export interface ReviewOutcome {
  next_interval: number;
  ease_factor: number;
  next_review: string;
}

/** The answer of undoLastReview: the word whose last answer was taken back. */
export interface UndoResult {
  success: boolean;
  word_id: number;
}

export interface Achievement {
  id: string;
  name: string;
  icon: string;
  desc: string;
  earned: boolean;
}

export interface AchievementsData {
  xp: number;
  level: number;
  level_name: string;
  next_level_xp: number;
  progress: number;
  achievements: Achievement[];
}

export interface WrongWordQueue {
  type: string;
  title: string;
  ids: number[];
  created_at: string;
}

export interface ReviewQueueAnswer {
  queue: WrongWordQueue | null;
  words?: DueWord[] | null;
}

export interface EcdictEntry {
  word: string;
  phonetic?: string;
  translation?: string;
  pos?: string;
  bnc?: number | null;
  found?: boolean;
  error?: string;
}

export interface ExamplePair {
  en: string;
  cn?: string | null;
  source?: string | null;
}

export interface WordSentences {
  word?: string;
  sentences?: ExamplePair[] | null;
  total?: number;
  source?: string;
}

/** Memory aids of a word from the built-in tables; each field only when found. */
export interface MnemonicHints {
  homophone?: string;
  rootAnalysis?: string;
  derivatives?: string[];
  stripHint?: string;
  confusing?: string[];
}

export interface WordMnemonic {
  word: string;
  mnemonic: string;
}

export interface WordEtymology {
  etymology: string;
}

/** The per-word enhancement record, built once and cached. */
export interface WordEnhancement {
  word: string;
  chinese: string;
  definition: string;
  examples: ExamplePair[];
  mnemonic: string;
  collocations: string[];
  confusables: string[];
  etymology: string;
  updated_at: string;
  source: "gpt-words-db" | "local-mnemonic";
}

export interface EnhancementAnswer {
  enhancement: WordEnhancement | null;
}

export interface EnhanceWordResult {
  enhancement: WordEnhancement;
  cached: boolean;
}

export interface EnhancementStatus {
  cached_count: number;
  failed_count: number;
  cached_ids: number[];
  failed_ids: number[];
  failures: unknown[];
}

export interface EnrichWordsResult {
  success: boolean;
  count: number;
}

export interface LocalStatus {
  ok: boolean;
  message: string;
  offline: boolean;
}

export type Category = "forget" | "uncertain" | "familiar" | "well_familiar" | "mastered";

// Records below mirror the core's answers field for field. Columns read straight from the
// database carry `| null` where the table allows NULL; fields the core adds only in some
// answers are optional.

/** The scheduler that plans a word's reviews. */
export type Algorithm = "fsrs" | "mms";

/** One applied schema migration. */
export interface MigrationRecord {
  version: number;
  name: string;
  applied_at: string;
}

/** Row counts of the learner's tables; a table that is missing has no count. */
export interface TableCounts {
  words_count?: number;
  reviews_count?: number;
  review_log_count?: number;
  daily_stats_count?: number;
  settings_count?: number;
  spelling_errors_count?: number;
}

/** The integrity check of the learner's database. */
export interface DatabaseValidation {
  ok: boolean;
  errors: string[];
  warnings: string[];
  stats: TableCounts;
}

/** databaseMeta: schema version, migration history and the integrity check. */
export interface DatabaseMeta {
  schema_version: number;
  latest_schema_version: number;
  migration_history: MigrationRecord[];
  /** The last migration this call applied; null when the schema was already current. */
  last_migration_applied: MigrationRecord | null;
  validation: DatabaseValidation;
}

/** getAlgorithm, setAlgorithm: the default scheduler for new words. */
export interface AlgorithmChoice {
  algorithm: Algorithm;
}

/**
 * getWordAlgorithm, setWordAlgorithm: one word's scheduler. getWordAlgorithm passes the stored
 * choice through (the default when none is stored); only setWordAlgorithm adds `success`.
 */
export interface WordAlgorithm {
  word_id: number;
  algorithm: Algorithm;
  success?: boolean;
}

/** setWordAlgorithmBatch: how many ids were given and the scheduler they now use. */
export interface AlgorithmBatch {
  count: number;
  algorithm: Algorithm;
}

/** abTestAssign: how many never-reviewed words each scheduler received. */
export interface AbTestAssignment {
  mms: number;
  fsrs: number;
}

/** Averages over the words of one scheduler. */
export interface AlgorithmStats {
  total: number;
  avg_reviews: number;
  avg_interval_days: number;
  /** Absent from the "mms" entry when no word uses that scheduler. */
  avg_stability?: number;
  avg_difficulty?: number;
}

/**
 * compareAlgorithms: averages per scheduler. Both schedulers are always present; any other
 * scheduler name stored in the reviews table shows up under its own key.
 */
export interface AlgorithmComparison {
  mms: AlgorithmStats;
  fsrs: Required<AlgorithmStats>;
  [algorithm: string]: AlgorithmStats;
}

/** logQuizError, clearReviewQueue: whether the call did its work. */
export interface SuccessResult {
  success: boolean;
}

/** A row of getWrongWords: one logged error with its word and review counters, newest first. */
export interface WrongWordRow {
  word_id: number;
  english: string;
  chinese: string;
  phonetic: string | null;
  part_of_speech: string | null;
  level: string | null;
  user_input: string | null;
  correct_word: string | null;
  error_type: string | null;
  created_at: string | null;
  total_reviews: number;
  lapses: number;
  leech_count: number;
  /** All errors logged for the word (in the frequent and stubborn groups: the largest seen). */
  error_count: number;
}

/** The three groups of the wrong-word book. */
export type WrongWordGroup = "recent" | "frequent" | "stubborn";

/** One group of the error analysis with the words it holds. */
export interface ErrorPattern {
  key: WrongWordGroup;
  name: string;
  /** Size of the whole group; `words` of the recent group holds at most 30 of them. */
  count: number;
  words: WrongWordRow[];
}

/** getErrorAnalysis: the learner's error profile and the three groups. */
export interface ErrorAnalysis {
  profile: {
    total_errors: number;
    unique_wrong_words: number;
    stubborn_count: number;
    recent_errors: WrongWordRow[];
  };
  patterns: ErrorPattern[];
}

/** A step of the wrong-word advice: open a page, or start the special review queue. */
export type AdviceStep =
  | { key: "detail" | "quiz"; title: string; desc: string; href: string }
  | { key: "review"; title: string; desc: string; action: WrongWordGroup; limit: number };

/** getWrongWordsAdvice: what to work on first; no steps when the book is empty. */
export interface WrongWordsAdvice {
  summary: {
    total_errors: number;
    unique_wrong_words: number;
    stubborn_count: number;
    focus_kind: WrongWordGroup;
    focus_title: string;
    message: string;
  };
  focus_words: WrongWordRow[];
  steps: AdviceStep[];
}

/** A full row of the word library. */
export interface WordRow extends Word {
  phonetic: string | null;
  part_of_speech: string | null;
  example_en: string | null;
  example_cn: string | null;
  level: string | null;
  tags: string | null;
  notes: string | null;
  frequency_rank: number | null;
  user_id: number | null;
}

/** A word of the special review queue: the word with its review columns (null when it has none). */
export interface QueueWord extends WordRow {
  is_learned: number | null;
  ease_factor: number | null;
  interval_days: number | null;
  next_review: string | null;
  total_reviews: number | null;
  repetitions: number | null;
  phase: string | null;
  algorithm: string | null;
  lapses: number | null;
  leech_count: number | null;
}

/**
 * getReviewQueue, exactly: the stored queue and its words in the queue's order, deleted words
 * left out (ReviewQueueAnswer is the screens' narrower view of the same answer).
 */
export interface ReviewQueueState extends ReviewQueueAnswer {
  words: QueueWord[];
}

/** createWrongWordsReviewQueue: the queue it stored (nothing is stored when it has no ids). */
export interface WrongWordsQueueResult extends ReviewQueueState {
  success: boolean;
  count: number;
  queue: WrongWordQueue;
}

/** The record addWord reads; other fields are ignored, a missing english is refused. */
export interface WordInput {
  english: string;
  chinese?: string | null;
  phonetic?: string | null;
  part_of_speech?: string | null;
  example_en?: string | null;
  example_cn?: string | null;
  /** Empty or missing: "custom". */
  level?: string | null;
}

/** addWord: the new word's id. */
export interface AddWordResult {
  id: number;
  success: boolean;
}

/**
 * deleteWord (success only), bulkDelete (count of the ids given), deleteLevel (count of the
 * level's words; `level` only when it had any).
 */
export interface ChangeResult {
  success: boolean;
  count?: number;
  level?: string;
}

/** importText: how many new words the text added. */
export interface ImportTextResult {
  success: boolean;
  count: number;
}

/** A relative of a word: from the library, or named only by the word's study note (empty fields). */
export interface FamilyMember {
  english: string;
  chinese: string;
  part_of_speech: string | null;
  level: string | null;
}

/** wordFamily: up to ten relatives; empty for an unknown id. */
export interface WordFamily {
  family: FamilyMember[];
}

/**
 * wordDetail: the word with its review columns (null without a review row); the answer is null
 * for an unknown id.
 */
export interface WordDetail extends WordRow {
  ease_factor: number | null;
  interval_days: number | null;
  repetitions: number | null;
  total_reviews: number | null;
  is_learned: number | null;
  next_review: string | null;
  is_blocked?: number | null;
  phase?: string | null;
  algorithm?: string | null;
}

/** An importable built-in list. */
export interface WordListEntry {
  filename: string;
  display_name: string;
  word_count: number;
  levels: string[];
  source: "builtin";
}

/** getWordListsData: the built-in lists, in the catalogue's order. */
export type WordListCatalogue = WordListEntry[];

/** importWordList, textbookImport: whether the file was read and how many words it added. */
export interface ImportResult {
  success: boolean;
  count: number;
}

/** Where the first-run import of the default lists stands. */
export interface ImportStatus {
  running: boolean;
  done: number;
  total: number;
  words: number;
}

/** One grade's textbook file. */
export interface TextbookGrade {
  filename: string;
  grade: string;
  total_words: number;
  unit_count: number;
}

/** The textbook files of one edition. */
export interface TextbookEdition {
  edition: string;
  grades: TextbookGrade[];
}

/** getTextbookLists: editions in the order first found; empty when no textbook file is present. */
export type TextbookCatalogue = TextbookEdition[];

/** lookupWord: a word of the library with its dictionary links. */
export interface LookupHit {
  word: string;
  chinese: string;
  phonetic: string;
  level: string;
  in_vocab: true;
  emoji: string;
  links: { cambridge: string; bing: string };
}

/** lookupWord: the word as asked, not in the library. */
export interface LookupMiss {
  word: string;
  error: "not found";
}

/** lookupWord: a hit, or a miss carrying `error`. */
export type LookupResult = LookupHit | LookupMiss;

/** lookupGptWord: the study note of a word; the answer is null when neither note file has it. */
export interface GptWordNote {
  word: string;
  content: string;
}

/** Reviews of one day of the progress summary. */
export interface ProgressDay {
  date: string;
  reviewed: number;
  correct: number;
}

/** getProgressData: the 30 most recent days (newest first) and the totals. */
export interface ProgressSummary {
  daily_stats: ProgressDay[];
  total_reviewed: number;
  total_mastered: number;
  current_streak: number;
  longest_streak: number;
}

/** A row of getLevelsData: words per stored level, most first, with how many are learned. */
export interface LevelCount {
  level: string | null;
  count: number;
  /** The same as count. */
  total: number;
  mastered: number;
}

/** A row of getProgressCalendar: one day, oldest first; days without reviews are zeros. */
export interface CalendarDay {
  date: string;
  reviewed: number;
  correct: number;
  pct: number;
}

/** getProgressExtras: vocabulary estimate and this week against the last. */
export interface ProgressExtras {
  vocab_estimate: number;
  total_words: number;
  mastered: number;
  this_week_reviewed: number;
  this_week_new: number;
  this_week_correct: number;
  last_week_reviewed: number;
  last_week_new: number;
  avg_quality_7d: number;
}

/** A row of getWeeklyTrends: a day of the last week with stored counters, oldest first. */
export interface WeeklyTrendRow {
  date: string;
  reviewed: number | null;
  new_words: number | null;
  correct_pct: number;
}

/** A choice of a quiz question: a word id and the meaning shown. */
export interface QuizOption {
  id: number;
  text: string;
  phonetic: string;
}

export type QuizMode = "choice" | "spelling" | "listening";

/** quizGenerate: one question; `options` is empty for spelling and listening. */
export interface QuizQuestion {
  id: number;
  correct_id: number;
  correct: string;
  english: string;
  chinese: string;
  phonetic: string;
  options: QuizOption[];
  type: QuizMode;
}

/** quizSubmit: the closed quiz with the experience points it earned. */
export interface QuizResult {
  correct: number;
  total: number;
  xp_gained: number;
  perfect: boolean;
}

/** One item of the vocabulary size test; band "pseudo" marks a pseudo-word. */
export interface TestWord {
  word: string;
  is_real: boolean;
  band: string;
}

export interface VocabTest {
  total_questions: number;
  bands: string[];
  test_words: TestWord[];
}

export interface TestAnswer extends TestWord {
  known: boolean;
}

export interface VocabBandRow {
  band: string;
  hit_rate: number;
  hits: number;
  total: number;
  estimated: number;
}

/** vocabTestSubmit: the estimate, corrected for claimed pseudo-words. */
export interface VocabEstimate {
  estimated_vocab: number;
  hit_rate: number;
  false_alarm_rate: number;
  adjusted_score: number;
  confidence_level: "high" | "medium" | "low";
  band_breakdown: VocabBandRow[];
}

/** One multiple-choice question of a reading passage; `answer` equals one option. */
export interface ReadingQuestion {
  question: string;
  options: string[];
  answer: string;
}

/** A reading comprehension passage. */
export interface ReadingPassage {
  title: string;
  content: string;
  questions: ReadingQuestion[];
  vocabulary: string[];
  source: "real-article" | "wikipedia" | "local-template";
}

/** One word of a pasted text with its count. */
export interface ExtractedWord {
  word: string;
  frequency: number;
  context: string;
  in_library: boolean;
}

export interface ReadingExtraction {
  total: number;
  words: ExtractedWord[];
}

export interface ReadingLearnResult {
  added: number;
}

/** One turn of a dialogue. */
export interface DialogueTurn {
  speaker: string;
  text: string;
}

export interface ConversationScript {
  topic: string;
  dialogue: DialogueTurn[];
  words: string[];
  source: "real-conversation" | "local-template";
}

/** A chat message as the conversation screen keeps it. */
export interface ChatMessage {
  role: "assistant" | "user";
  text: string;
}

export interface ChatReply {
  response: string;
}

/** One issue the grammar checker raises: a type, a Chinese message and a suggestion. */
export interface GrammarIssue {
  type: string;
  message: string;
  suggestion: string;
}

/** The grammar check of one sentence; `feedback_cn` is absent for a blank sentence. */
export interface GrammarResult {
  correct: boolean;
  issues: GrammarIssue[];
  feedback_cn?: string;
}

/** One term of a text with its part-of-speech tags joined by ", ". */
export interface PosTag {
  word: string;
  tag: string;
}

/** The comparison of what the learner said (as text) with the target word. */
export interface PronunciationResult {
  correct: boolean;
  feedback: string;
  suggestion?: string;
  details: { letter: string; correct: boolean }[];
  syllables: string[];
  errorType?: string;
}

/** backupData: the backup file text and what it holds. */
export interface BackupResult {
  success: boolean;
  payload: string;
  size: number;
  word_count: number;
  schema_version: number;
  latest_schema_version: number;
  validation_ok: boolean;
}

/** restoreBackup and restoreAutoBackup. */
export interface RestoreResult {
  success: boolean;
  word_count: number;
  schema_version: number;
  validation_ok: boolean;
}

/** One automatic backup as listAutoBackups describes it (without its image). */
export interface AutoBackupSummary {
  id: string;
  reason: string;
  created_at: string;
  word_count: number;
  size_kb: number;
  schema_version: number;
  latest_schema_version: number;
  validation_ok: boolean;
  backup_version: number;
}

export interface AutoBackupList {
  backups: AutoBackupSummary[];
}

export interface HealthCheck {
  name: string;
  status: "ok" | "warn" | "error";
  message: string;
}

/** healthStatus: the database, storage, resources and settings, with the checks. */
/** storageDamage: whether the stored database could not be opened and was set aside. */
export interface StorageDamage {
  damaged: boolean;
  error: string;
  damaged_image_key: string | null;
  auto_backup_count: number;
}

export interface HealthReport {
  ok: boolean;
  mode: string;
  storage: {
    has_local_db: boolean;
    local_db_size_kb: number;
    local_storage_keys: number;
    auto_backup_count: number;
    latest_auto_backup_at: string;
    /** Set when the stored database could not be opened: where its copy is kept. */
    damaged_image_key?: string;
  };
  database: {
    word_count: number;
    review_count: number;
    review_log_count: number;
    wrong_count: number;
    settings_count: number;
    schema_version: number;
    latest_schema_version: number;
    validation_ok: boolean;
    validation_warnings: string[];
    migration_count: number;
    /** Why the stored database could not be opened. */
    error?: string;
  };
  resources: { ecdict_available: boolean; word_lists_available: number; audio_mode: string };
  settings: {
    daily_new_words: number | null;
    daily_review_limit: number | null;
    theme: string | null;
    tts_enabled: boolean | null;
    default_algorithm: string;
    ai_configured: boolean;
  };
  checks: HealthCheck[];
}

export interface CsvExport {
  csv: string;
}

export interface JsonExport {
  json: string;
  count: number;
}

export interface TsvExport {
  tsv: string;
  count: number;
}

/** The CSV, JSON and Anki imports: words added, rows skipped as present, rows unreadable. */
export interface WordImportResult {
  success: boolean;
  count: number;
  skipped: number;
  unreadable: number;
}
