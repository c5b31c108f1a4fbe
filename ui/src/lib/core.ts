// The one module that talks to the program's bridge. Every path is relative to the page's
// own origin, which is the loopback server in browser mode and the private scheme of the
// desktop window; both answer the same requests.
import type { OperationKey, Operations } from "./operations";

export type { OperationKey, Operations } from "./operations";

interface Envelope {
  ok?: boolean;
  result?: unknown;
  error?: unknown;
}

/** Calls an operation of the core; resolves with its result or rejects with its message. */
export async function invoke<K extends OperationKey>(
  key: K,
  ...args: Operations[K]["args"]
): Promise<Operations[K]["result"]> {
  const response = await fetch("/api/invoke", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ key, args }),
  });
  let body: Envelope | null = null;
  try {
    body = (await response.json()) as Envelope;
  } catch {
    // handled below: a body that is not the bridge's envelope
  }
  if (body && body.ok === true) return body.result as Operations[K]["result"];
  const message = body && typeof body.error === "string" ? body.error : `请求失败 (${response.status})`;
  throw new Error(message);
}

function kvPath(key: string): string {
  return "/api/kv/" + encodeURIComponent(key);
}

/** The stored text under `key`, or null when the key is absent or the store cannot answer. */
export async function kvRead(key: string): Promise<string | null> {
  try {
    const response = await fetch(kvPath(key));
    // An absent key answers JSON null; a stored value comes as plain text.
    if (!response.ok || response.headers.get("content-type")?.startsWith("application/json")) return null;
    return await response.text();
  } catch {
    return null;
  }
}

export async function kvWrite(key: string, text: string): Promise<void> {
  const response = await fetch(kvPath(key), { method: "PUT", body: text });
  if (!response.ok) throw new Error(`无法保存 ${key}`);
}

export async function kvRemove(key: string): Promise<void> {
  await fetch(kvPath(key), { method: "DELETE" });
}

/** The shell's synthesis voices, or null when the shell has no speech engine. */
export async function shellVoices(): Promise<unknown[] | null> {
  try {
    const response = await fetch("/api/voices");
    if (!response.ok) return null;
    const body: unknown = await response.json();
    if (Array.isArray(body)) return body;
    if (body && typeof body === "object" && Array.isArray((body as { voices?: unknown }).voices))
      return (body as { voices: unknown[] }).voices;
    return null;
  } catch {
    return null;
  }
}

/** Address of the shell's synthesis of `text` as a WAV file. */
export function shellSpeechUrl(text: string, lang: string, rate: number, voice?: string): string {
  const query = new URLSearchParams({ text, lang, rate: String(rate), voice: voice ?? "" });
  return "/api/tts?" + query.toString();
}
