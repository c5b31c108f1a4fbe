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
}

/** A row of the word library list. */
export interface LibraryWord extends Word {
  is_learned?: number | null;
  interval_days?: number | null;
  total_reviews?: number | null;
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

export interface PlanItem {
  key: string;
  title: string;
  count: number;
  href?: string;
}

export interface LearningReport {
  plan_summary?: { perfect?: boolean } | null;
  next_step?: PlanItem | null;
}

/** The scheduler's verdict after one answer (either scheduler fills these fields). */
export interface SchedulerResult {
  phase?: string | null;
  memory_durability?: number | null;
  interval_days?: number | null;
  interval_minutes?: number | null;
  is_leech?: boolean | null;
  success?: boolean;
  next_interval?: number;
}

export interface ReviewOutcome {
  next_interval: number;
  ease_factor: number;
  next_review: string;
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

export type Category = "forget" | "uncertain" | "familiar" | "well_familiar" | "mastered";
