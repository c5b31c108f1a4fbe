// The loop of a flash-card screen: the card on show, turning it, answering it (with the call
// that records the answer and an optional pause on its verdict), progress and the end.
import { useEffect, useRef, useState } from "preact/hooks";
import { invoke } from "../lib/core";
import * as speech from "../lib/speech";
import { SESSION_START, sessionView, step, type SessionEvent, type SessionView } from "../lib/card-session";
import { useCardKeys, type Direction } from "./cards";

export interface CardSessionOptions<T, A, R> {
  /** The list to work through; null while it loads. */
  cards: readonly T[] | null;
  /** Records an answer to a card; the verdict it resolves with is shown during `holdMs`. */
  record: (card: T, answer: A) => Promise<R>;
  /** The answer a digit key gives, if any. */
  digitAnswer: (digit: number) => A | undefined;
  /** How long the verdict stays on the turned card before the next one comes. */
  holdMs?: number;
  /** Speak each card's word when it first comes up in this visit. */
  autoSpeak: boolean;
  /** Names the screen in the log of failed answers. */
  logTag: string;
  /** Where a visit resumed after a detour starts: its position, and whether the card is turned. */
  initial?: { pos: number; flipped: boolean } | null;
  /** Told of each recorded answer, and of each answer taken back. */
  onRecorded?: (card: T, answer: A) => void;
  onUndone?: () => void;
}

export interface CardSession<T, A, R> extends SessionView<T> {
  pos: number;
  flipped: boolean;
  busy: boolean;
  direction: Direction;
  /** The recorded answer's verdict while it is on show. */
  verdict: R | null;
  turn: () => void;
  /** Switches the direction and shows the card's front again. */
  toggleDirection: () => void;
  answer: (answer: A) => Promise<void>;
  /** Speaks the card on show now. */
  speak: () => void;
  /** The last answer of this visit can be taken back. */
  canUndo: boolean;
  /** Takes the last answer back in the core and shows its card again. */
  undo: () => Promise<void>;
  /** Why the last undo was refused, until the next answer. */
  undoError: string;
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

const say = (text: string) => speech.speak(text, { lang: "en-US", rate: 0.9 });

export function useCardSession<T extends { id: number; english: string }, A, R>(
  options: CardSessionOptions<T, A, R>,
): CardSession<T, A, R> {
  const { cards, record, digitAnswer, holdMs = 0, autoSpeak, logTag, initial, onRecorded, onUndone } = options;
  const [state, setState] = useState(() =>
    initial ? { ...SESSION_START, pos: Math.max(0, initial.pos), flipped: initial.flipped } : SESSION_START,
  );
  const [direction, setDirection] = useState<Direction>("en");
  const [verdict, setVerdict] = useState<R | null>(null);
  const [canUndo, setCanUndo] = useState(false);
  const [undoError, setUndoError] = useState("");
  // Guards against a second answer before the first one's state has rendered.
  const sending = useRef(false);
  const spoken = useRef(new Set<number>());
  const update = (event: SessionEvent) => setState((s) => step(s, event));

  useEffect(() => () => speech.cancel(), []);

  const view = sessionView(cards, state);
  const card = view.card;

  useEffect(() => {
    if (!card || !autoSpeak || spoken.current.has(card.id)) return;
    spoken.current.add(card.id);
    say(card.english);
  }, [card?.id, state.pos, autoSpeak]);

  const turn = () => update("turn");

  const answer = async (given: A) => {
    if (!card || !state.flipped || sending.current) return;
    sending.current = true;
    update("send");
    try {
      const result = await record(card, given);
      if (holdMs > 0) {
        setVerdict(result);
        await sleep(holdMs);
      }
      setVerdict(null);
      update("recorded");
      onRecorded?.(card, given);
      setCanUndo(true);
      setUndoError("");
    } catch (e) {
      console.error(`[${logTag}] answer failed:`, e);
      update("failed");
    } finally {
      sending.current = false;
    }
  };

  const undo = async () => {
    if (!canUndo || sending.current || state.pos === 0) return;
    sending.current = true;
    try {
      await invoke("undoLastReview");
      setCanUndo(false);
      setUndoError("");
      update("undone");
      onUndone?.();
    } catch (e) {
      setCanUndo(false);
      setUndoError(e instanceof Error && e.message ? e.message : "撤销失败");
    } finally {
      sending.current = false;
    }
  };

  useCardKeys({
    active: !!card,
    busy: state.busy,
    onTurn: turn,
    onUndo: () => void undo(),
    onSpeak: () => {
      if (card) say(card.english);
    },
    onDigit: (d) => {
      const given = digitAnswer(d);
      if (given !== undefined) void answer(given);
    },
  });

  return {
    ...view,
    ...state,
    direction,
    verdict,
    turn,
    toggleDirection: () => {
      setDirection((d) => (d === "en" ? "zh" : "en"));
      update("turnBack");
    },
    answer,
    speak: () => {
      if (card) say(card.english);
    },
    canUndo: canUndo && state.pos > 0,
    undo,
    undoError,
  };
}
