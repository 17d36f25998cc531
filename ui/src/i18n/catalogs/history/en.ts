/** The meetings list (`history` in every catalog). */
export const historyEn = {
  /** Page heading. */
  title: 'Meetings',
  /** Beside the heading: every meeting before filtering. */
  totalCount: '{count, number} total',
  subtitle: 'Your recent and upcoming coached meetings',
  noUpcoming: {
    /** Hover card beside the total when no meeting is scheduled. */
    title: 'No meetings in the next 24 hours',
    subtext:
      "We schedule bots for meetings up to 24 hours in advance. As your calendar events get closer, they'll automatically appear here.",
    /** Accessible name of the info icon that opens the card. */
    label: 'About upcoming meetings',
  },
  /** Heading of the list's failure state. */
  loadError: 'Failed to load meetings.',
  /** Under it when the request never reached the service (offline, service down); the list keeps retrying. */
  loadErrorOffline: "Halvern can't reach the coaching service. Check your internet connection; the list loads by itself once you're back online.",
  /** Under it when the service answered with a failure. */
  loadErrorService: "The coaching service didn't answer as expected. Try again in a moment; the list also reloads by itself.",
  /** The failure state's button: reads the list again now. */
  retry: 'Try again',
  /** Accessible name of the spinner while the list is read. */
  loading: 'Loading meetings…',
  emptyHeading: 'No meetings yet',
  emptySubtext: 'Your upcoming sessions will appear here once a bot is scheduled.',
  /** In the table when the filters leave nothing. */
  noMatches: 'No meetings match these filters.',
  untitledMeeting: 'Untitled Meeting',
  /** Badge on a meeting with a recording; opens its analysis. */
  recordingAvailable: 'Recording',
  filter: {
    /** The status choice that keeps every meeting. */
    all: 'All',
    /** Before the current status choice on the menu's button. */
    statusTrigger: 'Status:',
    searchPlaceholder: 'Search',
    /** Accessible name of the search field. */
    searchLabel: 'Search meetings by title',
    /** Before the current date choice on the menu's button. */
    dateTrigger: 'Date:',
    dateAll: 'All time',
    date24h: 'Past 24 hours',
    date7d: 'Past 7 days',
    date30d: 'Past 30 days',
  },
  status: {
    not_admitted: 'Not admitted',
    failed: 'Failed',
    recording: 'Live',
    joined: 'Joining',
    waiting_room: 'Waiting for host',
    scheduled: 'Scheduled',
    missed: 'Not started',
    ended: 'Completed',
    cancelled: 'Cancelled',
    /** A meeting not recorded because the team has live sessions switched off. */
    turnedOff: 'Turned off',
    turnedOffTooltip: 'Not recorded — live sessions are disabled for your team.',
  },
  grouping: {
    today: 'Today',
    tomorrow: 'Tomorrow',
    yesterday: 'Yesterday',
    /** Heading of older past meetings. */
    pastSection: 'Past',
  },
  columns: {
    meeting: 'Meeting',
    status: 'Status',
    date: 'Date',
    source: 'Source',
    actions: 'Actions',
    /** Tooltip of the sortable column headings. */
    clickToSort: 'Click to sort',
    /** Accessible name of the header checkbox. */
    selectPage: 'Select the meetings on this page',
    /** Accessible name of a row's checkbox; {title} is the meeting's title. */
    selectRow: 'Select {title}',
  },
  source: {
    zoom: 'Zoom',
    google_meet: 'Google Meet',
    teams: 'Teams',
  },
  actions: {
    openLive: 'Open Live',
    viewSession: 'View',
    widget: 'Widget',
    /** Tooltip and accessible name of the Widget button. */
    widgetTooltip: 'Open in floating widget',
  },
  pagination: {
    showing: 'Showing {start, number} to {end, number} of {total, number} results',
    noResults: 'No results',
    /** A page-size choice. */
    perPage: '{size} / page',
    /** Accessible name of the page-size choice. */
    pageSize: 'Meetings per page',
  },
  delete: {
    selected: '{count, number} selected',
    clear: 'Clear',
    action: 'Delete',
    modalTitle: 'Delete meetings?',
    modalBody: '{count, plural, one {# meeting} other {# meetings}} will be removed from your history.',
    modalWarning:
      'Your coaching conversation, scorecard and session review for these meetings will be permanently deleted. This cannot be undone.',
    cancel: 'Cancel',
    confirm: 'Delete permanently',
    successPartial: '{deleted} deleted, {skipped} could not be deleted',
    successAll: '{count, plural, one {# meeting} other {# meetings}} deleted',
    error: 'Could not delete meetings. Nothing was changed.',
  },
  coachingBlocked: {
    title: 'Coaching unavailable',
    dismiss: 'Dismiss',
    noTeamConfigAdmin:
      "Real-time coaching isn't turned on for your team yet. Enable it for your team in Settings on the web app.",
    noTeamConfigMember:
      "Real-time coaching isn't turned on for your team yet. Ask your organization admin to enable it in Settings on the web app.",
    noCalendarConnection: 'Connect your calendar in Calendar settings on the web app so a coach can join your meetings.',
    /** For a reason this version does not know. */
    otherReason: 'Live coaching is not available for your account right now. Check your team settings on the web app.',
  },
};
