// The program's own requests beside the core: its version, the update check and install, and
// saving a file (a download: the browser's download folder, or the Downloads folder of the
// desktop window).

export interface UpdateOffer {
  version: string;
  notes?: string;
  date?: string;
  handle: number;
}

interface Envelope<T> {
  ok?: boolean;
  result?: T;
  error?: string;
}

/** The program version, or null when the program does not answer. */
export async function programVersion(): Promise<string | null> {
  try {
    const response = await fetch("/api/version");
    if (!response.ok) return null;
    const text = (await response.text()).trim();
    return /^\d+\.\d+\.\d+/.test(text) ? text : null;
  } catch {
    return null;
  }
}

async function post<T>(path: string, body?: unknown): Promise<T> {
  const response = await fetch(path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? "{}" : JSON.stringify(body),
  });
  let envelope: Envelope<T> | null = null;
  try {
    envelope = (await response.json()) as Envelope<T>;
  } catch {
    // not the program's answer
  }
  if (envelope && envelope.ok === true) return envelope.result as T;
  throw new Error(envelope && typeof envelope.error === "string" ? envelope.error : `请求失败 (${response.status})`);
}

/** The newer version offered, or null when there is none. Rejects with the program's reason. */
export function checkUpdate(): Promise<UpdateOffer | null> {
  return post<UpdateOffer | null>("/api/update/check");
}

export function installUpdate(handle: number): Promise<{ version?: string; restart?: boolean }> {
  return post("/api/update/install", { handle });
}

/** Saves text as a file through the page's download. */
export function saveText(text: string, name: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.rel = "noopener";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** Reads a chosen file's text: UTF-8, else GB 18030. */
export async function readChosenFile(file: File, decode: (bytes: Uint8Array) => string): Promise<string> {
  return decode(new Uint8Array(await file.arrayBuffer()));
}
