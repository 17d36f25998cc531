/** The widget window's texts (English, the reference). */
export const widgetEn = {
  /** Accessible name of the whole widget window. */
  regionLabel: 'Orin live coaching',
  live: 'LIVE',
  sessionEnded: 'Session ended',
  connecting: 'Connecting…',
  orinTip: 'Orin tip',
  generatingNewTip: 'Generating…',
  listening: 'Listening...',
  willSurfacePlay: "I'll surface a play when something important happens.",
  hide: 'Hide',
  ask: 'Ask',
  /** Accessible name of the pill's Ask button while new tips or answers wait. */
  askWithUnread: '{count, plural, one {Ask, # new item} other {Ask, # new items}}',
  /** Read with the pill's Ask button: the newest tip's first words. */
  newestTip: 'Newest tip: {tip}',
  close: 'Close',
  /** Accessible name of the offer shown when a meeting starts while the widget shows a live call. */
  otherMeetingStarted: 'Another meeting started',
  /** {meeting} is the title of the meeting that started. */
  switchToMeeting: 'Switch to {meeting}',
  /** The same offer for a meeting without a title. */
  switchToStartedMeeting: 'Switch to the meeting that started',
  stayOnThisCall: 'Stay on this call',
  openInApp: 'Open in Halvern',
  /** Tooltip of the look toggle while the widget is see-through. */
  switchToNormal: 'Switch to normal view',
  /** Tooltip of the look toggle while the widget is opaque. */
  switchToGlass: 'Switch to glass view',
  sendHint: 'Press Enter to send',
  thinking: 'Thinking…',
  noResponse: 'No response',
  /** Accessible name of the row of one-click questions. */
  quickActionsLabel: 'Quick questions',
  quickActions: {
    answer: { label: 'Answer that', question: 'How should I respond to what they just said?' },
    askNext: { label: 'Ask next', question: "What's the best question to ask next?" },
    value: { label: 'Prove value', question: 'How do I show the value of this for them?' },
    recap: { label: 'Recap', question: "What's happened in this call so far?" },
  },
  buyers: {
    whosOn: "Who's on",
    tapHint: "tap for do's & don'ts",
    do: 'Do',
    dont: "Don't",
    score: 'Compatibility score {score, number}',
  },
};
