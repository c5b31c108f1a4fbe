// Loading data for a screen: only the answer of the newest request reaches the screen, and
// none after the screen has gone, so a slow answer never overwrites a newer one.
import { useEffect, useRef, useState, type Inputs } from "preact/hooks";

export type Outcome<T> = { ok: true; data: T } | { ok: false; error: unknown };

/** Passes on the outcome of a request only while no newer request started and stop() was not called. */
export class LatestOnly {
  private generation = 0;

  start<T>(request: Promise<T>, deliver: (outcome: Outcome<T>) => void): void {
    const mine = ++this.generation;
    request.then(
      (data) => {
        if (mine === this.generation) deliver({ ok: true, data });
      },
      (error: unknown) => {
        if (mine === this.generation) deliver({ ok: false, error });
      },
    );
  }

  stop(): void {
    this.generation++;
  }
}

export interface Loaded<T> {
  loading: boolean;
  /** The answer; undefined while loading, after a failure and when there was nothing to load. */
  data: T | undefined;
  error: unknown;
}

const LOADING: Loaded<never> = { loading: true, data: undefined, error: undefined };
const IDLE: Loaded<never> = { loading: false, data: undefined, error: undefined };

/**
 * Runs `run` after rendering and again whenever `deps` change; `run` returns null when there is
 * nothing to load. `onData` (its newest version) receives a current answer together with the
 * state change, so screens can seed their own state in the same render.
 */
export function useLoad<T>(run: () => Promise<T> | null, deps: Inputs, onData?: (data: T) => void): Loaded<T> {
  const [state, setState] = useState<Loaded<T>>(LOADING);
  const [latest] = useState(() => new LatestOnly());
  const apply = useRef(onData);
  apply.current = onData;
  useEffect(() => {
    const request = run();
    if (!request) {
      setState(IDLE);
      return;
    }
    setState(LOADING);
    latest.start(request, (outcome) => {
      if (outcome.ok) {
        apply.current?.(outcome.data);
        setState({ loading: false, data: outcome.data, error: undefined });
      } else {
        setState({ loading: false, data: undefined, error: outcome.error });
      }
    });
    return () => latest.stop();
  }, deps);
  return state;
}
