import type { WindowLabel } from './environment';

/**
 * Every command the page may send, with its arguments and its answer. The host's own commands come first, then
 * the framework facilities named `<facility>|<operation>` (docs/bridge.md).
 */

type NoArgs = Record<string, never>;
type OptionalLabel = { label?: WindowLabel };
type SizeOrNone = { width: number; height: number } | { width: null; height: null };

export interface NotificationIntent {
  notificationId: string;
  action: 'open-widget' | 'open-analysis';
  calendarEventId: string;
  clickedAtMs: number;
}

export interface LogicalSize {
  width: number;
  height: number;
}

/** A monitor as the host describes it; sizes and positions in physical pixels. */
export interface Monitor {
  name: string;
  size: PhysicalSize;
  position: PhysicalPosition;
  scaleFactor: number;
  /** The part windows may use, without panels and docks. */
  workArea: { position: PhysicalPosition; size: PhysicalSize };
}

export interface LogicalPosition {
  x: number;
  y: number;
}

/**
 * Device pixels: what the host reads back for a window's size and position and a monitor's geometry. Divide by the
 * scale factor before handing a value to a setter, which takes logical pixels.
 */
export type PhysicalSize = LogicalSize;
export type PhysicalPosition = LogicalPosition;

/** Where a download was saved: the whole path and the file's name in the Downloads folder. */
export interface SavedDownload {
  path: string;
  fileName: string;
}

/** An update the host found, known by its handle `rid` until it is closed. */
export interface UpdateDescription {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  /**
   * Who installs the update: "self" (the program downloads and installs it) or "package" (a package manager owns the
   * program; it refuses to download or install, and the user updates through the package manager).
   */
  installKind?: 'self' | 'package';
}

export type ResizeDirection =
  | 'North'
  | 'NorthEast'
  | 'East'
  | 'SouthEast'
  | 'South'
  | 'SouthWest'
  | 'West'
  | 'NorthWest';

/**
 * The global shortcut as the desktop took it: "active" (it works from any application), "off" (none chosen),
 * "taken" (another program holds it), "unsupported" (this desktop gives programs none), "invalid".
 */
export interface GlobalShortcutState {
  shortcut: string;
  state: 'off' | 'active' | 'taken' | 'unsupported' | 'invalid';
}

type Command<A, R> = { args: A; result: R };
type StoreArgs<A = unknown> = { path: string } & A;

export interface HostCommands {
  // --- the host's own commands ---
  /**
   * `automatic`: the open came by itself (a meeting starting); an open widget decides whether to follow it.
   * `focusQuestion`: the seller's shortcut asked for it; the keyboard goes to its question box.
   */
  open_widget_window: Command<
    { calendarEventId: string; width?: number; height?: number; automatic?: boolean; focusQuestion?: boolean },
    null
  >;
  show_widget_window: Command<NoArgs, null>;
  open_live_session_window: Command<{ calendarEventId: string }, null>;
  set_screen_capture_protection: Command<{ label: WindowLabel; protected: boolean }, null>;
  start_desktop_auth: Command<{ bridgeUrl: string }, null>;
  start_oauth_server: Command<NoArgs, number>;
  sse_connect: Command<{ streamId: string; url: string; token: string; lastEventId?: string | null }, null>;
  sse_disconnect: Command<{ streamId: string }, null>;
  start_notification_stream: Command<{ baseUrl: string; token: string }, null>;
  stop_notification_stream: Command<NoArgs, null>;
  drain_notification_intents: Command<NoArgs, NotificationIntent[]>;
  /** The widget's global shortcut (main window): takes `shortcut` ("" for none) and says how it went. */
  set_global_shortcut: Command<{ shortcut: string }, GlobalShortcutState>;
  global_shortcut_state: Command<NoArgs, GlobalShortcutState>;
  /** Saves a file into the user's Downloads folder; progress arrives as "download:progress". */
  download_recording: Command<{ url: string; fileName: string; downloadId: string }, SavedDownload>;

  // --- framework facilities ---
  'app|name': Command<NoArgs, string>;
  'app|version': Command<NoArgs, string>;
  'app|identifier': Command<NoArgs, string>;

  'event|emit': Command<{ event: string; payload: unknown }, null>;
  'event|emit_to': Command<{ target: WindowLabel; event: string; payload: unknown }, null>;

  'window|inner_size': Command<OptionalLabel, PhysicalSize>;
  'window|outer_size': Command<OptionalLabel, PhysicalSize>;
  'window|inner_position': Command<OptionalLabel, PhysicalPosition>;
  'window|outer_position': Command<OptionalLabel, PhysicalPosition>;
  'window|scale_factor': Command<OptionalLabel, number>;
  'window|is_visible': Command<OptionalLabel, boolean>;
  'window|is_minimized': Command<OptionalLabel, boolean>;
  'window|is_maximized': Command<OptionalLabel, boolean>;
  'window|is_focused': Command<OptionalLabel, boolean>;
  'window|is_fullscreen': Command<OptionalLabel, boolean>;
  'window|is_decorated': Command<OptionalLabel, boolean>;
  'window|is_resizable': Command<OptionalLabel, boolean>;
  'window|is_content_protected': Command<OptionalLabel, boolean>;
  'window|title': Command<OptionalLabel, string>;
  'window|theme': Command<OptionalLabel, 'light' | 'dark' | null>;
  'window|is_composited': Command<OptionalLabel, boolean>;
  'window|current_monitor': Command<OptionalLabel, Monitor | null>;
  'window|primary_monitor': Command<OptionalLabel, unknown>;
  'window|available_monitors': Command<OptionalLabel, unknown[]>;
  'window|cursor_position': Command<OptionalLabel, LogicalPosition>;
  'window|get_all_windows': Command<NoArgs, WindowLabel[]>;
  'window|toggle_maximize': Command<OptionalLabel, null>;
  'window|set_always_on_top': Command<OptionalLabel & { value: boolean }, null>;
  'window|set_size': Command<OptionalLabel & LogicalSize, null>;
  'window|hide': Command<OptionalLabel, null>;
  'window|show': Command<OptionalLabel, null>;
  'window|unminimize': Command<OptionalLabel, null>;
  'window|set_focus': Command<OptionalLabel, null>;
  'window|close': Command<OptionalLabel, null>;
  'window|set_min_size': Command<OptionalLabel & SizeOrNone, null>;
  'window|set_max_size': Command<OptionalLabel & SizeOrNone, null>;
  'window|set_position': Command<OptionalLabel & LogicalPosition, null>;
  'window|start_dragging': Command<OptionalLabel, null>;
  'window|start_resize_dragging': Command<OptionalLabel & { direction: ResizeDirection }, null>;
  'window|set_content_protected': Command<OptionalLabel & { value: boolean }, null>;
  'window|set_resizable': Command<OptionalLabel & { value: boolean }, null>;

  'store|get': Command<StoreArgs<{ key: string }>, unknown>;
  'store|set': Command<StoreArgs<{ key: string; value: unknown }>, null>;
  'store|has': Command<StoreArgs<{ key: string }>, boolean>;
  'store|delete': Command<StoreArgs<{ key: string }>, boolean>;
  'store|keys': Command<StoreArgs, string[]>;
  'store|values': Command<StoreArgs, unknown[]>;
  'store|entries': Command<StoreArgs, [string, unknown][]>;
  'store|length': Command<StoreArgs, number>;
  'store|clear': Command<StoreArgs, null>;
  'store|reset': Command<StoreArgs, null>;
  'store|save': Command<StoreArgs, null>;
  'store|reload': Command<StoreArgs, null>;

  // The OS credential store (QtKeychain). A host without one answers every call with an error.
  'secrets|get': Command<{ key: string }, string | null>;
  'secrets|set': Command<{ key: string; value: string }, null>;
  'secrets|delete': Command<{ key: string }, null>;

  'opener|open_url': Command<{ url: string }, null>;
  'clipboard|write_text': Command<{ text: string }, null>;
  'opener|reveal_item_in_dir': Command<{ path: string }, null>;

  'process|restart': Command<NoArgs, null>;
  'process|exit': Command<{ code: number }, null>;

  'deep-link|get_current': Command<NoArgs, string[] | null>;

  'notification|is_permission_granted': Command<NoArgs, boolean>;
  'notification|request_permission': Command<NoArgs, 'granted' | 'denied' | 'default'>;
  'notification|notify': Command<{ title: string; body: string }, null>;

  'updater|check': Command<NoArgs, UpdateDescription | null>;
  'updater|download': Command<{ rid: number }, null>;
  'updater|download_and_install': Command<{ rid: number }, null>;
  'updater|install': Command<{ rid: number }, null>;
  'resources|close': Command<{ rid: number }, null>;
}

export type CommandName = keyof HostCommands;
export type CommandArgs<C extends CommandName> = HostCommands[C]['args'];
export type CommandResult<C extends CommandName> = HostCommands[C]['result'];

/** Commands without arguments may be invoked with none. */
export type CommandArgsParam<C extends CommandName> = NoArgs extends CommandArgs<C>
  ? [args?: CommandArgs<C>]
  : [args: CommandArgs<C>];
