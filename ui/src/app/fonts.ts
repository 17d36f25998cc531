// The three families, bundled with the page: the engine cannot be relied on to reach a font service. Only the
// weights the UI sets (400 to 700) are imported: every weight is compiled into the program whether or not a page
// ever asks for it. The build drops the packages' .woff copies (see vite.config.ts).
import '@fontsource/poppins/400.css';
import '@fontsource/poppins/500.css';
import '@fontsource/poppins/600.css';
import '@fontsource/poppins/700.css';
import '@fontsource/noto-sans-devanagari/400.css';
import '@fontsource/noto-sans-devanagari/700.css';
import '@fontsource/hind/400.css';
import '@fontsource/hind/700.css';
// Greek, in a face that matches Poppins (which has no Greek letters).
import './theme/greek-font.css';
