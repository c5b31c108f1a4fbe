// The persistent key-value store (kept by the program in the data folder, so it survives in
// both modes) and the temporary one (the page's session storage, gone with the program).
import { kvRead, kvRemove, kvWrite } from "./core";

export const kv = {
  read: kvRead,
  write: kvWrite,
  remove: kvRemove,
};

export const tempStore = {
  read(key: string): string | null {
    try {
      return sessionStorage.getItem(key);
    } catch {
      return null;
    }
  },
  write(key: string, text: string): void {
    try {
      sessionStorage.setItem(key, text);
    } catch {
      // a full or unavailable session store only loses the way back
    }
  },
  remove(key: string): void {
    try {
      sessionStorage.removeItem(key);
    } catch {
      // nothing to remove
    }
  },
};
