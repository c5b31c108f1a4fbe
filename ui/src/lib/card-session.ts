// A flash-card session: a list worked through in order, each card turned, then answered once.

export interface SessionState {
  /** Index of the card on show; at the list's length the session is over. */
  pos: number;
  flipped: boolean;
  /** An answer is being recorded: no other answer is taken meanwhile. */
  busy: boolean;
}

export type SessionEvent =
  /** A click or key turns the card to its back; a turned card stays turned. */
  | "turn"
  /** The card is shown from the front again (the direction changed). */
  | "turnBack"
  /** An answer leaves for recording; taken only on a turned card and one at a time. */
  | "send"
  /** The answer was recorded: the next card comes, unturned. */
  | "recorded"
  /** The answer was not recorded: the card stays as it is and may be answered again. */
  | "failed"
  /** The previous card's answer was taken back: that card is on show again, turned. */
  | "undone";

export const SESSION_START: SessionState = { pos: 0, flipped: false, busy: false };

export function canSend(state: SessionState): boolean {
  return state.flipped && !state.busy;
}

export function step(state: SessionState, event: SessionEvent): SessionState {
  switch (event) {
    case "turn":
      return state.flipped ? state : { ...state, flipped: true };
    case "turnBack":
      return state.flipped ? { ...state, flipped: false } : state;
    case "send":
      return canSend(state) ? { ...state, busy: true } : state;
    case "recorded":
      return state.busy ? { pos: state.pos + 1, flipped: false, busy: false } : state;
    case "failed":
      return state.busy ? { ...state, busy: false } : state;
    case "undone":
      return state.pos > 0 && !state.busy ? { pos: state.pos - 1, flipped: true, busy: false } : state;
  }
}

export interface SessionView<T> {
  /** The card on show; null while loading, with an empty list and at the end. */
  card: T | null;
  /** 1-based number of the card on show, for the counter "n / total". */
  number: number;
  total: number;
  /** Share of the list answered, 0 to 100. */
  percent: number;
  /** Every card of a non-empty list was answered. */
  finished: boolean;
}

export function sessionView<T>(cards: readonly T[] | null, state: SessionState): SessionView<T> {
  const total = cards ? cards.length : 0;
  return {
    card: cards && state.pos < total ? cards[state.pos] : null,
    number: state.pos + 1,
    total,
    percent: total ? (100 * Math.min(state.pos, total)) / total : 0,
    finished: total > 0 && state.pos >= total,
  };
}
