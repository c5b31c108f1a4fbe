// The frame around every screen: the centred column, the install offer, the navigation bar
// and the notice stack.
import type { ComponentChildren } from "preact";
import { InstallOffer } from "./install";
import { NavBar } from "./NavBar";
import { NoticeArea } from "./notices";

export function Frame({ children }: { children: ComponentChildren }) {
  return (
    <div class="min-h-screen">
      <main class="mx-auto w-full max-w-[672px] px-4 pt-8 pb-20">{children}</main>
      <InstallOffer />
      <NavBar />
      <NoticeArea />
    </div>
  );
}
