// The three families, bundled with the page: the engine cannot be relied on to reach a font service.
import '@fontsource/poppins/100.css';
import '@fontsource/poppins/200.css';
import '@fontsource/poppins/300.css';
import '@fontsource/poppins/400.css';
import '@fontsource/poppins/500.css';
import '@fontsource/poppins/600.css';
import '@fontsource/poppins/700.css';
import '@fontsource/poppins/800.css';
import '@fontsource/poppins/900.css';
import '@fontsource/noto-sans-devanagari/400.css';
import '@fontsource/noto-sans-devanagari/700.css';
import '@fontsource/hind/400.css';
import '@fontsource/hind/700.css';
// Greek, in a face that matches Poppins (which has no Greek letters).
import './theme/greek-font.css';
