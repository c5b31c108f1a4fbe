// "/conversation": a dialogue of an everyday scene, then free chat with the chat partner.
import { useEffect, useRef, useState } from "preact/hooks";
import { RefreshCw, Send, Volume2 } from "lucide-preact";
import { invoke } from "../../lib/core";
import { LatestOnly } from "../../lib/load";
import * as speech from "../../lib/speech";
import type { ChatMessage } from "../../lib/types";
import { notify } from "../../frame/notices";
import { BackButton } from "../../components/ui";
import { ChoiceGroup } from "../../components/choice-group";
import { CONVERSATION_LEVELS, FAILED_REPLY, TOPICS, historyFor, openingChat, replyText } from "./lib";

type Phase = "setup" | "loading" | "chat";

function labelOf(list: readonly { value: string; label: string }[], value: string): string {
  return list.find((x) => x.value === value)?.label ?? value;
}

export function Conversation() {
  const [phase, setPhase] = useState<Phase>("setup");
  const [topic, setTopic] = useState("daily");
  const [level, setLevel] = useState("cet4");
  const [chat, setChat] = useState<ChatMessage[]>([]);
  const [input, setInput] = useState("");
  const [pending, setPending] = useState(false);
  const latest = useRef(new LatestOnly());
  const bottom = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => () => speech.cancel(), []);
  useEffect(() => {
    bottom.current?.scrollIntoView?.({ block: "end" });
  }, [chat, pending]);

  const start = () => {
    setPhase("loading");
    setChat([]);
    setPending(false);
    latest.current.start(invoke("generateConversation", [], topic, level), (outcome) => {
      if (outcome.ok && outcome.data) {
        setChat(openingChat(outcome.data));
        setPhase("chat");
        setTimeout(() => field.current?.focus(), 0);
      } else {
        notify("生成失败，请重试", "error");
        setPhase("setup");
      }
    });
  };

  const send = () => {
    const text = input.trim();
    if (!text || pending) return;
    const history = historyFor(chat);
    setInput("");
    setChat((c) => [...c, { role: "user", text }]);
    setPending(true);
    invoke("voiceRespond", history, text, [])
      .then(
        (reply) => replyText(reply?.response),
        () => FAILED_REPLY,
      )
      .then((answer) => {
        setChat((c) => [...c, { role: "assistant", text: answer }]);
        setPending(false);
      });
  };

  const header = (
    <header class="flex items-center gap-2">
      <BackButton />
      <h1 class="text-xl font-bold">对话练习</h1>
      <span class="badge bg-emerald-100 text-emerald-700 dark:bg-emerald-500/20 dark:text-emerald-300">
        真人语境 · 口语提升
      </span>
    </header>
  );

  if (phase === "setup")
    return (
      <div class="flex flex-col gap-4" data-testid="conversation-setup">
        {header}
        <section class="card">
          <div class="mb-2 font-semibold">选择话题</div>
          <ChoiceGroup label="选择话题" options={TOPICS} value={topic} onChange={setTopic} buttonClass="px-2" />
        </section>
        <section class="card">
          <div class="mb-2 font-semibold">难度</div>
          <ChoiceGroup label="难度" options={CONVERSATION_LEVELS} value={level} onChange={setLevel} />
        </section>
        <button type="button" class="btn-primary py-3" onClick={start}>
          开始对话
        </button>
        <section class="card text-sm text-slate-600 dark:text-slate-300">
          <p>根据你选择的主题和难度展示真实对话场景。</p>
          <p class="mt-1">你可以朗读对话、模仿发音，也可以输入自己的回答进行练习。</p>
        </section>
      </div>
    );

  if (phase === "loading")
    return (
      <div class="flex flex-col gap-4" data-testid="conversation-loading">
        {header}
        <div class="card flex flex-col items-center gap-1 py-8 text-center">
          <div class="font-semibold">正在生成对话场景...</div>
          <div class="text-sm text-slate-500 dark:text-slate-400">正在准备对话内容...</div>
        </div>
      </div>
    );

  return (
    <div class="flex flex-col gap-3" data-testid="conversation">
      {header}
      <div class="card flex items-center gap-2 py-2">
        <span class="font-semibold">{labelOf(TOPICS, topic)}</span>
        <span class="badge bg-slate-200 text-slate-700 dark:bg-slate-800 dark:text-slate-200">
          {labelOf(CONVERSATION_LEVELS, level)}
        </span>
        <button type="button" class="btn-outline ml-auto px-3 py-1.5" onClick={start}>
          <RefreshCw size={16} />
          换一题
        </button>
      </div>
      <div class="flex flex-col gap-2" aria-live="polite" data-testid="chat">
        {chat.map((m, i) =>
          m.role === "user" ? (
            <div key={i} class="flex justify-end">
              <div
                class="max-w-[85%] rounded-2xl rounded-br-sm bg-emerald-600 px-3 py-2 whitespace-pre-line text-white dark:bg-emerald-500 dark:text-slate-950"
                data-testid="user-message"
              >
                {m.text}
              </div>
            </div>
          ) : (
            <div key={i} class="flex justify-start">
              <div
                class="max-w-[85%] rounded-2xl rounded-bl-sm border border-slate-200 bg-white px-3 py-2 dark:border-slate-800 dark:bg-slate-900"
                data-testid="partner-message"
              >
                <div class="text-sm leading-relaxed whitespace-pre-line">{m.text}</div>
                <button
                  type="button"
                  class="mt-1 inline-flex items-center gap-1 text-xs text-emerald-700 hover:underline dark:text-emerald-300"
                  onClick={() => speech.speak(m.text, { lang: "en-US", rate: 0.85 })}
                >
                  <Volume2 size={14} />
                  朗读
                </button>
              </div>
            </div>
          ),
        )}
        {pending ? (
          <div class="flex justify-start">
            <div class="rounded-2xl border border-slate-200 bg-white px-3 py-2 text-sm text-slate-500 italic dark:border-slate-800 dark:bg-slate-900 dark:text-slate-400">
              typing...
            </div>
          </div>
        ) : null}
        <div ref={bottom} />
      </div>
      <form
        class="sticky bottom-0 flex gap-2 bg-slate-50 py-2 dark:bg-slate-950"
        onSubmit={(e) => {
          e.preventDefault();
          send();
        }}
      >
        <input
          ref={field}
          type="text"
          class="min-w-0 flex-1 rounded-xl border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-900"
          placeholder="输入你的回答（英文）..."
          aria-label="输入你的回答（英文）..."
          value={input}
          disabled={pending}
          onInput={(e) => setInput((e.target as HTMLInputElement).value)}
        />
        <button type="submit" class="btn-primary" disabled={pending || input.trim() === ""}>
          <Send size={16} />
          发送
        </button>
      </form>
    </div>
  );
}
