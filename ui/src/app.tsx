import { usePlace } from "./lib/router";
import { Frame } from "./frame/Frame";
import { ThemeProvider } from "./frame/theme";
import { Home } from "./screens/home/Home";
import { Learn } from "./screens/learn/Learn";
import { Review } from "./screens/review/Review";
import { ReviewMms } from "./screens/review-mms/ReviewMms";
import { Quiz } from "./screens/quiz/Quiz";
import { WrongWords } from "./screens/wrong-words/WrongWords";
import { VocabularyTest } from "./screens/vocabulary-test/VocabularyTest";
import { Cloze } from "./screens/cloze/Cloze";
import { SentenceLearn } from "./screens/sentence-learn/SentenceLearn";
import { Walkman } from "./screens/walkman/Walkman";
import { SentencePractice } from "./screens/sentence-practice/SentencePractice";
import { AiReading } from "./screens/ai-reading/AiReading";
import { Conversation } from "./screens/conversation/Conversation";
import { Reading } from "./screens/reading/Reading";
import { Words } from "./screens/words/Words";
import { WordDetail } from "./screens/word-detail/WordDetail";
import { Lookup } from "./screens/lookup/Lookup";
import { Progress } from "./screens/progress/Progress";
import { Report } from "./screens/report/Report";
import { Analysis } from "./screens/analysis/Analysis";
import { AboutPage, Settings } from "./screens/settings/Settings";

function Screen({ path, search }: { path: string; search: string }) {
  switch (path) {
    case "/":
      return <Home />;
    case "/learn":
      return <Learn />;
    case "/review":
      return <Review />;
    case "/review-mms":
      return <ReviewMms />;
    case "/quiz":
      return <Quiz />;
    case "/wrong-words":
      return <WrongWords />;
    case "/vocabulary-test":
      return <VocabularyTest />;
    case "/cloze":
      return <Cloze />;
    case "/sentence-learn":
      return <SentenceLearn />;
    case "/sentence-practice":
      return <SentencePractice />;
    case "/walkman":
      return <Walkman />;
    case "/words":
      return <Words />;
    case "/word-detail":
      return <WordDetail search={search} />;
    case "/lookup":
      return <Lookup search={search} />;
    case "/reading":
      return <Reading />;
    case "/ai-reading":
      return <AiReading />;
    case "/conversation":
      return <Conversation />;
    case "/progress":
      return <Progress />;
    case "/report":
      return <Report />;
    case "/analysis":
      return <Analysis />;
    case "/settings":
      return <Settings />;
    case "/settings/about":
      return <AboutPage />;
    default:
      // An address that matches no screen shows home.
      return <Home />;
  }
}

export function App() {
  const place = usePlace();
  return (
    <ThemeProvider>
      <Frame>
        {/* Keyed by the address: every visit starts the screen afresh. */}
        <Screen key={place.path + place.search} path={place.path} search={place.search} />
      </Frame>
    </ThemeProvider>
  );
}
