/**
 * The conversation with the coach that the live page, the widget and the post-call Ask share: its turns, the
 * coaching history read, asking with a placeholder answer, and the views of questions, answers and safe Markdown.
 */
export type { CoachingTurn } from './logic/types';
export { localQuestionTurn, PENDING_ANSWER, questionThread } from './logic/ask-turns';
export { useCoachingHistory } from './use-coaching-history';
export { useAskWithPlaceholder } from './use-ask-with-placeholder';
export { MarkdownView } from './markdown-view';
export { COACH_AVATAR, MessageView } from './message-view';
export { CopyTextButton } from './copy-button';
export { QuestionBox, useDockBoxTexts } from './question-box';
export { QuestionTurn } from './question-turn';
export { QuestionThread, SuggestedQuestions, ThreadToggle } from './dock-questions';
