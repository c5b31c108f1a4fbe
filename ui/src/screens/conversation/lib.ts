// Pure logic of the conversation screen.
import type { ChatMessage, ConversationScript } from "../../lib/types";

export const TOPICS: readonly { value: string; label: string }[] = [
  { value: "daily", label: "日常生活" },
  { value: "travel", label: "旅行" },
  { value: "food", label: "美食" },
  { value: "shopping", label: "购物" },
  { value: "work", label: "工作" },
  { value: "study", label: "学习" },
  { value: "hobby", label: "爱好" },
  { value: "technology", label: "科技" },
];

export const CONVERSATION_LEVELS: readonly { value: string; label: string }[] = [
  { value: "cet4", label: "四级" },
  { value: "cet6", label: "六级" },
  { value: "ielts", label: "雅思" },
  { value: "gre", label: "GRE" },
];

export const FALLBACK_REPLY = "That's interesting! Tell me more.";
export const FAILED_REPLY = "Could you repeat that?";
export const HISTORY_SIZE = 6;

/** The dialogue as the first chat message: its title, then one line per turn with the speaker. */
export function scriptText(script: ConversationScript): string {
  const turns = (script.dialogue ?? []).map((t) => `${t.speaker}: ${t.text}`);
  return [script.topic, ...turns].filter((line) => line).join("\n");
}

/** The opening chat: the dialogue as one partner message, or nothing when it has no turns. */
export function openingChat(script: ConversationScript): ChatMessage[] {
  return script.dialogue?.length ? [{ role: "assistant", text: scriptText(script) }] : [];
}

/** The messages sent along with a new one: the last six before it. */
export function historyFor(chat: readonly ChatMessage[]): ChatMessage[] {
  return chat.slice(-HISTORY_SIZE);
}

export function replyText(response: string | undefined | null): string {
  return response && response.trim() ? response : FALLBACK_REPLY;
}
