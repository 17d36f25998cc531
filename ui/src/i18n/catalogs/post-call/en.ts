/** The post-call analysis, the recording and the call timeline (`liveSession.postCall` in every catalog). */
export const postCallEn = {
  /** The one line of the tab before the service has anything for this call. */
  notAvailable: 'Session review will be available after the call ends.',
  /** Accessible name of the spinner while the review is read the first time. */
  loading: 'Loading the call analysis…',
  /** Card title when the service produced nothing to review; the reason follows. */
  emptyTitle: 'Nothing to review for this call',
  tabs: {
    /** Accessible name of the row of analysis tabs. */
    label: 'Analysis sections',
    overview: 'Overview',
    coaching: 'Coaching',
    buyer: 'Insights',
    objections: 'Objections',
    ask: 'Ask Orin',
  },
  overview: {
    /** {lever} is the lever's name. */
    biggestGap:
      'Biggest gap in the call: {lever} — {count, plural, one {# coaching moment still open} other {# coaching moments still open}}.',
    /** Heading of the gap card: the lever's name and how many moments are still open. */
    gapHeading: '{lever} · {count, plural, =0 {nothing open} one {# open} other {# open}}',
    reviewMoments: 'Review moments',
    noGap: 'You acted on every coaching moment this call.',
    hideGap: 'Hide this',
    showGap: 'Show call gap',
    title: 'Call record',
    duration: 'Duration',
    talkRatio: 'Talk ratio',
    /** A share of talking time; {value} is a whole number. */
    percent: '{value, number}%',
    questions: 'Questions',
    longestMonologue: 'Longest monologue',
    coachingMoments: 'Coaching moments',
    coachingNote: '{followed, number} acted on · {open, number} open',
    rawTips: 'Raw tips fired',
    rawTipsNote: 'clustered into {moments, number} moments',
    chapters: 'Chapters',
    participants: 'Participants',
    roles: {
      rep: 'You',
      team: 'Your team',
      buyer: 'Buyer',
    },
  },
  stats: {
    /** Shown for a statistic the service did not measure. */
    notAvailable: '—',
    verdicts: {
      onTarget: 'On target',
      low: 'Low',
      high: 'High',
      long: 'Long',
    },
    targets: {
      talkRatio: 'Target: you speak 35–60% of the time',
      questions: 'Target: 5 or more questions asked',
      monologue: 'Target: under 2 minutes without a pause',
    },
  },
  influence: {
    title: 'Influence score',
    outOfTen: '/ 10',
    /** One lever's score out of ten. */
    leverScore: '{score, number}/10',
    notObserved: 'Not observed on this call.',
    compositeUnavailable: 'This call was too short or too narrow to score overall.',
    unavailable: "Influence scoring wasn't available for this call.",
    failed: "We couldn't score this call. Nothing else on this page is affected.",
    levers: {
      gravitas: 'Gravitas',
      empathy: 'Empathy',
      objectionHandling: 'Objection handling',
      probingQuestions: 'Probing questions',
    },
  },
  /** Why a call has no score, by the service's reason code. */
  reasons: {
    disabled_by_config: 'Influence scoring is turned off for your team.',
    seller_not_identified: "We couldn't tell which speaker was you on this call, so we can't score it.",
    seller_no_utterances: "You didn't speak during this call, so there's nothing to score.",
    buyer_not_identified: "We couldn't identify the prospect on this call.",
    no_buyer: "Nobody from the customer side was on this call, so there's no influence to score.",
    no_transcript: 'No transcript was captured for this call.',
    llm_error: "We couldn't score this call. Nothing else on this page is affected.",
  },
  highlights: {
    didWellTitle: 'What you did great',
    toImproveTitle: 'What you can improve',
    didWellEmpty: 'No highlights we could evidence on this call.',
    toImproveEmpty: 'Nothing we could point to on this call.',
  },
  chapters: {
    title: 'Chapters',
    /** Accessible name of a chapter row that plays the recording from its start. */
    playFrom: 'Play from {time}: {title}',
  },
  moments: {
    empty: 'Nothing here for this call.',
    titles: {
      coaching: 'Coaching moments',
      buyer: 'What the buyer told you',
      objection: 'Objections the buyer raised',
    },
    tipCount: '{count, number} tips',
    playFrom: 'Play from {timestamp}',
    /** Accessible name of a moment's time button. */
    seekTo: 'Play from {timestamp}',
    /** The seller's name when the service gave none. */
    rep: 'Rep',
    tipLabel: 'Orin tip',
    objection: 'Objection',
    insightTypes: {
      pain_point: 'Pain point',
      requirement: 'Requirement',
      concern: 'Concern',
    },
  },
  tipStatus: {
    followed: 'Followed',
    partial: 'Partial',
    notFollowed: 'Not Followed',
  },
  rail: {
    wider: 'Wider',
    narrower: 'Narrow',
    copyTranscript: 'Copy transcript',
    copied: 'Copied',
    /** The copy button's text for 2 s after the clipboard refused the transcript. */
    copyFailed: "Couldn't copy",
    downloadRecording: 'Download recording',
    downloadFailed: 'Download failed — try again',
    /** While a large recording downloads; {percent} is 0 to 100. */
    downloading: 'Downloading… {percent, number}%',
    /** After a download; {name} is the file's name in the Downloads folder. */
    saved: 'Saved to Downloads as {name}',
    showInFolder: 'Show in folder',
    /** Accessible name of the three-way switch of the rail. */
    modeLabel: 'Show in the side panel',
    modes: {
      transcript: 'Transcript',
      all: 'All moments',
      coaching: 'Coaching',
    },
    searchTranscript: 'Search transcript…',
    searchMoments: 'Search moments…',
    transcriptYou: '(You)',
    playFromLine: 'Play from this line',
    noTranscript: 'No transcript was saved for this call.',
    /** The transcript stream dropped and is coming back. */
    transcriptReconnecting: 'Reconnecting…',
    /** The transcript stream could not be opened; beside a "Try again" button. */
    transcriptFailed: "Couldn't load the transcript",
    transcriptTryAgain: 'Try again',
    /** Puts a link that opens this moment of the call on the clipboard. */
    copyMomentLink: 'Copy link to this moment',
    momentLinkCopied: 'Link copied',
    noLineMatch: 'No lines match “{query}”.',
    noMoments: 'No moments were saved for this call.',
    noCoaching: 'No coaching moments in this call.',
    noMomentMatch: 'No moments match “{query}”.',
    untimed: 'Not on the timeline',
    hideRecording: 'Hide recording',
    showRecording: 'Show recording',
    /** Accessible name of the side panel. */
    label: 'Recording and transcript',
  },
  recording: {
    title: 'Recording',
    failed: 'Recording could not be saved',
    expired: 'Recording is no longer available',
    disabled: 'Recording is turned off for this organization',
    unavailable: 'No recording was kept for this call',
    processing: 'Recording is still processing',
    /** The built-in player cannot decode the file the service sent. */
    unplayable: "This recording's format can't be played here. Download it to play it in another app.",
    /** The review's speed choice and its list of keys (opened with "?"). */
    speed: 'Playback speed',
    keys: 'Player keys',
    keysNote: 'These keys work anywhere in the review except in a text field.',
    keySpace: 'Space',
    keyPlayPause: 'Play or pause',
    keyBack: 'Back 5 seconds',
    keyForward: 'Forward 5 seconds',
    keyBackLong: 'Back 15 seconds',
    keyForwardLong: 'Forward 15 seconds',
    keyShowKeys: 'Show this list',
    closeKeys: 'Close',
    /** The recording's address could not be read; the button reads it again. */
    addressFailed: "Couldn't load the recording",
    retry: 'Try again',
  },
  timeline: {
    title: 'Call timeline',
    play: 'Play',
    pause: 'Pause',
    legendTitle: 'Tips',
    insights: 'Insights',
    objections: 'Objections',
    hide: 'Hide timeline',
    show: 'Show timeline',
    lanes: {
      coaching: 'Coaching',
      buyer: 'Insights',
      objection: 'Objections',
    },
    clusteredMoments: '{count, number} moments',
    speakers: 'Speakers ({count, number})',
    /** Read out for the slider's position: the current time and the total, both m:ss. */
    valueText: '{current} of {end}',
  },
  ask: {
    empty: 'Ask me anything about this call',
    /** The answer shown when the coach gave none. */
    noAnswer: "Orin couldn't answer that. Try again.",
    /** Accessible name of the list of questions and answers. */
    thread: 'Questions about this call',
  },
};
